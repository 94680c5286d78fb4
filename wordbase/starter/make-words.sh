#!/usr/bin/env bash
# The words of the starter base, from Debian's data: the words of real
# Russian text that Tesseract's Russian model knows, those that are Cyrillic
# letters with at most inner hyphens, and of them only the ones the Russian
# Hunspell dictionary accepts (a hyphenated word when each of its parts is
# accepted: кто-то, из-за). Offered words must be spelled right, and a list
# of real text beats every form of the dictionary: rare forms would push
# common words out of the six.
# A word goes in lowercased; one that Hunspell takes only with a capital (a
# name: Москва, Мария) goes in with it. Left out: every form of an obscene or
# offensive word (offensive-words.txt, and the words built on its roots), and
# interjection runs (а-а-а, да-да-да, да-а), which no one wants offered.
#
#   make-words.sh OUT NOTICES
# OUT: the words in Windows-1251, one a line, unsorted (the program sorts
# them). NOTICES: the licences of both sources, with how the list was made.
set -euo pipefail
out=$1 notices=$2

model=$(ls /usr/share/tesseract-ocr/*/tessdata/rus.traineddata 2>/dev/null | sort -V | tail -n 1)
dictionary=/usr/share/hunspell/ru_RU
[ -n "$model" ] || { echo "make-words.sh: rus.traineddata not found (tesseract-ocr-rus)" >&2; exit 1; }
[ -f "$dictionary.dic" ] || { echo "make-words.sh: $dictionary.dic not found (hunspell-ru)" >&2; exit 1; }
for tool in combine_tessdata dawg2wordlist hunspell perl iconv; do
  command -v "$tool" >/dev/null || { echo "make-words.sh: $tool not found" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
combine_tessdata -u "$model" "$work/rus." >/dev/null 2>&1
# The LSTM model's word list; an older model has the legacy one.
if [ -f "$work/rus.lstm-word-dawg" ]; then
  dawg2wordlist "$work/rus.lstm-unicharset" "$work/rus.lstm-word-dawg" "$work/all.txt" >/dev/null 2>&1
else
  dawg2wordlist "$work/rus.unicharset" "$work/rus.word-dawg" "$work/all.txt" >/dev/null 2>&1
fi

perl -CSD -Mutf8 -ne 'chomp; $_ = lc; print "$_\n" if /^[а-яё]+(?:-[а-яё]+)*$/' "$work/all.txt" |
  LC_ALL=C sort -u >"$work/lower.txt"
# Hunspell takes a hyphenated word apart itself; the parts go in one by one.
tr -- '-' '\n' <"$work/lower.txt" | LC_ALL=C sort -u |
  hunspell -d "$dictionary" -G -i UTF-8 | LC_ALL=C sort -u >"$work/accepted.txt"
awk 'NR == FNR { ok[$0] = 1; next }
     { n = split($0, part, "-"); good = 1; for (i = 1; i <= n; ++i) if (!ok[part[i]]) good = 0; if (good) print }' \
  "$work/accepted.txt" "$work/lower.txt" >"$work/good.txt"
# Names: a word Hunspell refused lowercased, tried again with a capital.
LC_ALL=C comm -23 <(grep -v -- - "$work/lower.txt") "$work/good.txt" |
  perl -CSD -Mutf8 -ne 'print ucfirst' | hunspell -d "$dictionary" -G -i UTF-8 | LC_ALL=C sort -u >"$work/names.txt"
here=$(dirname "${BASH_SOURCE[0]}")
cat "$work/good.txt" "$work/names.txt" | perl -CSD -Mutf8 -e '
  open(my $list, "<:encoding(UTF-8)", $ARGV[0]) or die "$ARGV[0]: $!";
  my %bad;
  while (<$list>) { chomp; next if /^#/ || $_ eq ""; $bad{$_} = 1; (my $e = $_) =~ tr/ё/е/; $bad{$e} = 1 }
  # The roots no decent word begins with: every form built on them goes too.
  my $roots = qr/^(?:бляд|блят|пизд|спизд|хуй|хуе|хуё|охуе|охуи|нахуй|похуй|ебал|ебан|ебат|ёбан|ёбн|еблан|заеб|заёб|наеб|наёб|проеб|проёб|уеб|уёб|выеб|выёб|долбоеб|долбоёб|мудак|мудач|мудил|сука|суки|суке|суку|сукой)/;
  while (<STDIN>) {
    chomp; my $w = lc;
    # сук (a bough) is a decent word as well as a form on the list.
    next if ($bad{$w} && $w ne "сук") || $w =~ $roots;
    my @part = split /-/, $w;
    if (@part > 1) {
      # The same short part again and again (да-да, а-а-а), or any part
      # three times (все-все-все): a cry, not a word.
      my %seen; $seen{$_}++ for @part;
      next if keys %seen == 1 && (@part > 2 || length $part[0] <= 2) && $w ne "то-то";
      # A drawn-out sound: a part of one letter held from the part before (да-а, ну-у).
      my $drawn = 0;
      for my $i (1 .. $#part) { $drawn = 1 if $part[$i] =~ /^(.)\1*$/ && substr($part[$i - 1], -1) eq $1 }
      next if $drawn;
    }
    print "$_\n";
  }' "$here/offensive-words.txt" | iconv -f UTF-8 -t CP1251 >"$work/words.txt"
mv "$work/words.txt" "$out"

{
  cat <<'TEXT'
The starter word base (bd.txt) of Mirtal

It is a modified version of two works: the words of the Russian word list of
Tesseract's Russian model (Debian package tesseract-ocr-rus) that the Russian
Hunspell dictionary (Debian package hunspell-ru) accepts, lowercased (those
it accepts only with a capital, names, keep it) and written in Windows-1251,
one word a line, sorted. Left out: interjection runs (а-а-а, да-да) and the
words of the list of obscene and offensive words of the npm package
russian-bad-words 0.5.0, with the words built on their roots.

The program's built-in ranks of these words, the order of "сначала частые
слова", count how often each comes in the Russian fortunes of the Debian
package fortunes-ru.

The notices of these works follow.
TEXT
  # Which versions made this build's base.
  if command -v dpkg-query >/dev/null; then
    echo
    echo "Made from:"
    dpkg-query -W -f '  ${Package} ${Version}\n' tesseract-ocr-rus hunspell-ru fortunes-ru 2>/dev/null || true
  fi
  cat <<'TEXT'

======================================================================
Russian Hunspell dictionary (hunspell-ru)
======================================================================
TEXT
  awk '/^Files: dictionaries\/ru_RU\/\*/ { on = 1; print; next } on && /^Files:/ { exit } on' \
    /usr/share/doc/hunspell-ru/copyright
  cat <<'TEXT'

======================================================================
Tesseract's Russian model (tesseract-ocr-rus)
======================================================================
TEXT
  cat /usr/share/doc/tesseract-ocr-rus/copyright
  cat <<'TEXT'

======================================================================
Russian fortunes (fortunes-ru), the source of the ranks
======================================================================
TEXT
  cat /usr/share/doc/fortunes-ru/copyright
  cat <<'TEXT'

======================================================================
The list of obscene and offensive words (npm package russian-bad-words)
======================================================================
TEXT
  sed -n 's/^# \{0,1\}//p' "$here/offensive-words.txt"
} >"$notices.part"
mv "$notices.part" "$notices"
