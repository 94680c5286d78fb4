#!/usr/bin/env bash
# The words of the starter base, from Debian's data: the words of real
# Russian text that Tesseract's Russian model knows, lowercased, those that
# are Cyrillic letters with at most inner hyphens, and of them only the ones
# the Russian Hunspell dictionary accepts (a hyphenated word when each of its
# parts is accepted: кто-то, из-за). Offered words must be spelled right, and
# a list of real text beats every form of the dictionary: with alphabetical
# slots, rare forms would push common words out of the six.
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
  "$work/accepted.txt" "$work/lower.txt" | iconv -f UTF-8 -t CP1251 >"$work/words.txt"
mv "$work/words.txt" "$out"

{
  cat <<'TEXT'
The starter word base (bd.txt) of Mirtal

It is a modified version of two works: the words of the Russian word list of
Tesseract's Russian model (Debian package tesseract-ocr-rus) that the Russian
Hunspell dictionary (Debian package hunspell-ru) accepts, lowercased and
written in Windows-1251, one word a line, sorted. Their notices follow.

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
} >"$notices.part"
mv "$notices.part" "$notices"
