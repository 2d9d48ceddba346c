# Reading frame maps in the end-to-end tests: a map's frames end at a line
# of a form feed alone, and every line ends with CR LF. Source it.

# Writes a frame map: frames of the given heights, COLUMNS wide, each
# cell's depth the awk expression DEPTH of f (the frame), r (the row) and c
# (the column), f and r counted from 1, c from 0.
make_frame_map() {  # "HEIGHT..." COLUMNS DEPTH
  awk -v heights="$1" -v columns="$2" 'BEGIN {
    frames = split(heights, height, " ")
    for (f = 1; f <= frames; f++) {
      if (f > 1) printf "\f\r\n"
      for (r = 1; r <= height[f]; r++) {
        row = ""
        for (c = 0; c < columns; c++) row = row ('"$3"')
        printf "%s\r\n", row
      }
    }
  }'
}

# The rows of each frame of a frame map, one count a line.
frame_rows() {  # map
  awk 'BEGIN { RS = "\r\n"; n = 0 } $0 == "\f" { print n; n = 0; next } $0 != "" { n++ } END { print n }' "$1"
}

# The share of a frame map's cells, away from a change of depth along the
# row, that a reveal gives the same depth, and the count of the cells
# compared: the reveal's frames against the map's `shift` frames on (0:
# in step), over every such cell or, with `raised`, over those the map
# raises.
frame_agreement() {  # map reveal [shift [raised]]
  awk -v shift="${3:-0}" -v raised="${4:+1}" 'BEGIN { RS = "\r\n" }
    NR == FNR { if ($0 == "\f") f++; else want[f, r[f]++] = $0; next }
    $0 == "\f" { g++; s = 0; next }
    {
      line = want[g + shift, s++]
      for (c = 2; c < length(line); c++) {
        d = substr(line, c, 1)
        if ((raised && d == 0) || substr(line, c - 1, 1) != d || substr(line, c + 1, 1) != d) continue
        total++
        if (substr($0, c, 1) == d) same++
      }
    }
    END { printf "%.4f %d\n", total ? same / total : 0, total }' "$1" "$2"
}
