#!/usr/bin/env bash
# The built-in ranks of the words: how often each word of the starter base
# comes in the Russian fortunes of Debian's fortunes-ru (general language, the
# best ranks of the texts tried; technical manuals halve the gain), most
# common first, written as a C++ source compiled into the program.
#
# The first SKIP fortunes of each file are not counted, nor any later fortune
# with the same words as one of them: the keystroke benchmark types its text
# from those (and checks that it does), so the ranks never learn the text
# they are measured on.
#
#   make-ranks.sh WORDS FORTUNES SKIP OUT
# WORDS: the starter words, Windows-1251, one a line (make-words.sh); each is
# ranked in its own case, found in the text case ignored. FORTUNES: the
# folder of the fortunes. OUT: the source, defining BuiltInRankText().
set -euo pipefail
words=$1 fortunes=$2 skip=$3 out=$4

[ -d "$fortunes" ] || { echo "make-ranks.sh: $fortunes not found (fortunes-ru)" >&2; exit 1; }

perl -Mutf8 -e '
  use Encode qw(decode);
  my ($words, $folder, $skip) = @ARGV;
  open(my $in, "<:raw", $words) or die "$words: $!";
  my %form;
  while (<$in>) { s/\r?\n$//; my $w = decode("cp1251", $_); $form{lc $w} = $w }
  opendir(my $dir, $folder) or die "$folder: $!";
  # As the benchmark reads them: name order, no indexes, no links (the .u8
  # names), a file with the bytes of one read before only once.
  my (@files, %seen);
  for my $name (sort grep { !/\.dat$/ && !-l "$folder/$_" && -f "$folder/$_" } readdir $dir) {
    open(my $f, "<:raw", "$folder/$name") or die "$name: $!";
    my $bytes = do { local $/; <$f> };
    next if $seen{$bytes}++;
    my @fortunes;
    for my $fortune (split /^%\r?$/m, decode("UTF-8", $bytes)) {
      # Author lines are no fortune of their own, and a fortune with no
      # text is none.
      my @lines = grep { !/^[ \t]*--/ && /\S/ } split /\n/, $fortune;
      push @fortunes, join(" ", @lines) if @lines;
    }
    push @files, \@fortunes;
  }
  # A fortune comes again in later files, now and then with other spaces or
  # marks: its words alone tell it.
  my $words = sub { join " ", map { lc } $_[0] =~ /\w+/g };
  my %benchText;
  for my $fortunes (@files) { $benchText{$words->($_)} = 1 for grep { defined } @$fortunes[0 .. $skip - 1] }
  my %count;
  for my $fortunes (@files) {
    for my $k ($skip .. $#$fortunes) {
      my $text = $fortunes->[$k];
      next if $benchText{$words->($text)};
      for ($text =~ /[а-яёА-ЯЁ]+(?:-[а-яёА-ЯЁ]+)*/g) {
        my $w = lc;
        ++$count{$w} if exists $form{$w};
      }
    }
  }
  my @ranked = sort { $count{$b} <=> $count{$a} || $a cmp $b } keys %count;
  binmode STDOUT;
  print "// Made at build time by make-ranks.sh from fortunes-ru: the starter words\n";
  print "// most common first, one a line, Windows-1251.\n";
  print "#include \"completion/BuiltInRanks.h\"\n\nnamespace mirtal {\n\n";
  print "std::string_view BuiltInRankText() {\n  static constexpr char text[] =\n";
  print "      \"\"\n" unless @ranked;
  for my $w (@ranked) {
    my $bytes = Encode::encode("cp1251", $form{$w});
    print "      \"", join("", map { sprintf "\\x%02X", ord } split //, $bytes), "\\n\"\n";
  }
  print "      ;\n  return {text, sizeof text - 1};\n}\n\n}  // namespace mirtal\n";
' "$words" "$fortunes" "$skip" >"$out.part"
mv "$out.part" "$out"
