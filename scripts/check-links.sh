#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Link gate: every relative link and picture ([text](target), ![alt](target), [name]: target) in README.md,
# the pages of docs/ and the other tracked Markdown files names a file or folder that exists. A target is
# taken from the Markdown file's folder (one starting with / from the top of the tree), without its
# #fragment or ?query; web and mail addresses (anything with a scheme) and links within the page (#...) are
# not checked, and nothing in a fenced or indented code block or a code span is a link. Lists each
# "file: target" that names nothing and fails; otherwise prints one line.
# Usage: scripts/check-links.sh (from anywhere in the tree).
set -euo pipefail
cd "$(dirname "$0")/.."

# Prints the target of every link in one Markdown file, one a line. POSIX awk (Debian's mawk has no
# interval expressions, hence "^ ? ? ?" for "up to three spaces").
read -r -d '' extract <<'AWK' || true
# Replaces code spans by a space and escaped characters by \001, so that neither holds a link.
function plain(s,   out, i, k, c, n, j, m) {
    out = ""
    while (match(s, /[`\\]/)) {
        out = out substr(s, 1, RSTART - 1)
        s = substr(s, RSTART)
        if (substr(s, 1, 1) == "\\") {
            out = out (length(s) > 1 ? "\001" : "\\")
            s = substr(s, 3)
            continue
        }
        match(s, /^`+/)
        n = RLENGTH
        # The span ends at the next run of exactly n backticks; without one the run is text.
        j = n + 1
        k = 0
        while (match(substr(s, j), /`+/)) {
            j += RSTART - 1
            if (RLENGTH == n) { k = j; break }
            j += RLENGTH
        }
        if (k) { out = out " "; s = substr(s, k + n) }
        else { out = out substr(s, 1, n); s = substr(s, n + 1) }
    }
    return out s
}

# Prints the destination of each inline link or picture: a "](" that closes an open "[".
function inline_links(s,   depth, c, rest, dest, p, len, d, ch) {
    depth = 0
    while (match(s, /[][]/)) {
        c = substr(s, RSTART, 1)
        s = substr(s, RSTART + 1)
        if (c == "[") { depth++; continue }
        if (depth == 0) continue
        depth--
        if (substr(s, 1, 1) != "(") continue
        rest = substr(s, 2)
        sub(/^[ \t]+/, "", rest)
        if (substr(rest, 1, 1) == "<") {
            p = index(rest, ">")
            if (p) { print substr(rest, 2, p - 2); s = substr(rest, p + 1) }
            continue
        }
        # Up to a space (a title follows) or the parenthesis that closes the link.
        d = 0
        dest = ""
        len = length(rest)
        for (p = 1; p <= len; p++) {
            ch = substr(rest, p, 1)
            if (ch == " " || ch == "\t") break
            if (ch == "(") d++
            else if (ch == ")") { if (d == 0) break; d-- }
            dest = dest ch
        }
        if (p <= len) { print dest; s = substr(rest, p) }
    }
}

function flush() {
    if (para != "") inline_links(plain(para))
    para = ""
}

BEGIN { fence_len = 0; prev_blank = 1; in_indented = 0; in_list = 0; para = "" }

{
    line = $0
    sub(/\r$/, "", line)

    if (fence_len) {
        if (match(line, /^ ? ? ?[`~]+[ \t]*$/)) {
            t = line
            gsub(/[ \t]/, "", t)
            if (substr(t, 1, 1) == fence_char && length(t) >= fence_len) fence_len = 0
        }
        prev_blank = 0
        next
    }
    if (match(line, /^ ? ? ?(```+|~~~+)/)) {
        t = substr(line, RSTART, RLENGTH)
        sub(/^ */, "", t)
        # A backtick fence's info string holds no backtick; otherwise the line is text.
        if (substr(t, 1, 1) != "`" || index(substr(line, RSTART + RLENGTH), "`") == 0) {
            flush()
            fence_char = substr(t, 1, 1)
            fence_len = length(t)
            next
        }
    }
    if (line ~ /^[ \t]*$/) {
        flush()
        prev_blank = 1
        next
    }
    if (line ~ /^(    |\t)/ && (prev_blank || in_indented) && !in_list) {
        in_indented = 1
        prev_blank = 0
        next
    }
    in_indented = 0
    if (line ~ /^ ? ? ?([-*+]|[0-9]+[.)])([ \t]|$)/) in_list = 1
    else if (prev_blank && line !~ /^[ \t]/) in_list = 0
    prev_blank = 0

    # A link reference definition: [name]: target
    if (match(line, /^ ? ? ?\[[^]]+\]:[ \t]*/)) {
        t = substr(line, RSTART + RLENGTH)
        if (substr(t, 1, 1) == "<") { if (index(t, ">")) print substr(t, 2, index(t, ">") - 2) }
        else { sub(/[ \t].*/, "", t); if (t != "") print t }
        next
    }
    # A heading is a block of its own; other lines join their paragraph, so that a link or code span
    # broken over two lines is still one.
    if (line ~ /^ ? ? ?#/) {
        flush()
        para = line
        flush()
        next
    }
    para = (para == "" ? line : para " " line)
}

END { flush() }
AWK

mapfile -t files < <({
    echo README.md
    git ls-files '*.md' 2>/dev/null || true
    if [ -d docs ]; then find docs -name '*.md'; fi
} | sort -u)

checked=0
links=0
broken=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    checked=$((checked + 1))
    dir=$(dirname -- "$f")
    while IFS= read -r target; do
        t=$target
        case $t in '' | '#'* | '//'*) continue ;; esac
        [[ $t =~ ^[A-Za-z][A-Za-z0-9+.-]*: ]] && continue
        t=${t%%#*}
        t=${t%%\?*}
        [ -n "$t" ] || continue
        if [[ $t =~ %[0-9A-Fa-f]{2} ]]; then
            t=$(printf '%b' "${t//%/\\x}")
        fi
        if [[ $t == /* ]]; then path=".$t"; else path="$dir/$t"; fi
        links=$((links + 1))
        [ -e "$path" ] || broken+=("$f: $target")
    done < <(awk "$extract" "$f")
done

if [ ${#broken[@]} -gt 0 ]; then
    echo "check-links: these links name no file or folder:"
    printf '%s\n' "${broken[@]}" | awk '!seen[$0]++ { print "    " $0 }'
    exit 1
fi
echo "check-links: $links relative links in $checked Markdown files, each names a file or folder"
