# Shared helpers for scripts/db, ./run and ./test (sourced, not run).

TILVAR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export LC_COLLATE=C

die() { echo "$*" >&2; exit 1; }

# ini_get FILE SECTION KEY: the raw value (text after the first "="), empty when absent.
ini_get() {
  awk -v sec="$2" -v key="$3" '
    { sub(/\r$/, "") }
    /^[ \t]*\[/ { s = $0; gsub(/^[ \t]*\[|\][ \t]*$/, "", s); insec = (s == sec); next }
    insec {
      i = index($0, "="); if (i == 0) next
      k = substr($0, 1, i - 1); gsub(/^[ \t]+|[ \t]+$/, "", k)
      if (k == key) { print substr($0, i + 1); exit }
    }' "$1"
}

# ini_has_section FILE SECTION
ini_has_section() {
  grep -qE "^[[:space:]]*\[$2\][[:space:]]*$" "$1"
}

# ini_set FILE SECTION KEY VALUE: replaces the key in the section, or adds it (and the section).
# Keeps the file's mode. The value (a password, the salt) reaches awk through its environment,
# never its command line, which any user can read in ps.
ini_set() {
  local file=$1 tmp
  tmp=$(mktemp "$file.XXXXXX")
  INI_VAL=$4 awk -v sec="$2" -v key="$3" '
    BEGIN { val = ENVIRON["INI_VAL"] }
    function flush() { if (insec && !done) { print key "=" val; done = 1 } }
    { line = $0; sub(/\r$/, "", line) }
    line ~ /^[ \t]*\[/ {
      flush()
      s = line; gsub(/^[ \t]*\[|\][ \t]*$/, "", s); insec = (s == sec); print line; next
    }
    insec {
      i = index(line, "=")
      if (i > 0) {
        k = substr(line, 1, i - 1); gsub(/^[ \t]+|[ \t]+$/, "", k)
        if (k == key) { if (!done) print key "=" val; done = 1; next }
      }
    }
    { print line }
    END { flush(); if (!done) { print "[" sec "]"; print key "=" val } }' "$file" >"$tmp"
  chmod --reference="$file" "$tmp"
  mv -f "$tmp" "$file"
}

# random_text LENGTH CHARSET (tr set)
random_text() {
  local s=""
  while ((${#s} < $1)); do
    s+=$(head -c 4096 /dev/urandom | LC_ALL=C tr -dc "$2")
  done
  printf '%s' "${s:0:$1}"
}
