# Turns the headers' plain comments into documentation comments for Doxygen, so that the
# headers keep one comment style: the opening block describes the file, a comment line before
# a declaration documents it, one after a declaration on its line documents that, and the
# "=====" and "----" banners that only divide a header are dropped.
BEGIN { head = 1 }
# A comment's text as Doxygen reads it literally: a backslash, @, &, <, > and # would be markup
# there, except inside `code spans`, which Doxygen shows as they are.
function plain(Text,    N, Part, I, R) {
  N = split(Text, Part, "`")
  R = ""
  for (I = 1; I <= N; I++) {
    if (I % 2) gsub(/[\\@&<>#]/, "\\\\&", Part[I])
    R = R (I > 1 ? "`" : "") Part[I]
  }
  return R
}
head && /^\/\// {
  print "///" plain(substr($0, 3))
  next
}
head {
  head = 0
  if (FNR > 1) print "/// \\file"
}
/^[ \t]*\/\/ (=+|----)/ { print ""; next }
/^[ \t]*\/\/([^\/!]|$)/ {
  At = index($0, "//")
  print substr($0, 1, At - 1) "///" plain(substr($0, At + 2))
  next
}
{
  if (match($0, /[;,{][ \t]*\/\/ /)) {
    At = index(substr($0, RSTART), "//") + RSTART - 1
    $0 = substr($0, 1, At - 1) "///< " plain(substr($0, At + 3))
  }
  print
}
