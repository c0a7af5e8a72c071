#!/usr/bin/env bash
# tests/docs-links.sh SOURCE
#
# Every relative link of every Markdown file of the source (those git
# tracks, in a clone; every one, in an extracted release) reaches a file or
# a folder, and a link with a "#" one of the headings of the Markdown file
# it names, by the anchor a heading gets: its text in lower case, spaces as
# "-", punctuation other than "-" and "_" dropped. Links in code blocks and
# code spans are text, not links.
set -euo pipefail
export LC_ALL=C
cd "$1"

if [[ -e .git ]] && command -v git >/dev/null; then
    mapfile -t files < <(git ls-files '*.md')
else
    mapfile -t files < <(find . -path ./build -prune -o -name '*.md' -type f -printf '%P\n' | sort)
fi
((${#files[@]})) || {
    echo "no Markdown file found in $1" >&2
    exit 1
}

# anchors FILE: the anchor of each heading of FILE, one a line.
anchors() {
    awk '/^```/ { fenced = !fenced; next }
        !fenced && /^#+ / {
            heading = tolower($0)
            sub(/^#+ +/, "", heading)
            gsub(/[^a-z0-9 _-]/, "", heading)
            gsub(/ /, "-", heading)
            print heading
        }' "$1"
}
# links FILE: the target of each inline link of FILE, one a line; a link's
# text may run over several lines.
links() {
    awk '/^```/ { fenced = !fenced; next }
        !fenced { gsub(/`[^`]*`/, ""); text = text " " $0 }
        END {
            while (match(text, /\]\([^) ]+\)/)) {
                print substr(text, RSTART + 2, RLENGTH - 3)
                text = substr(text, RSTART + RLENGTH)
            }
        }' "$1"
}

failures=0 checked=0
for file in "${files[@]}"; do
    while read -r link; do
        # Addresses of other sites, and mail.
        [[ $link != *:* ]] || continue
        path=${link%%#*}
        target=$file
        [[ -z $path ]] || target=$(dirname "$file")/$path
        checked=$((checked + 1))
        if [[ ! -e $target ]]; then
            echo "$file: the link $link leads to no file ($target)"
            failures=$((failures + 1))
            continue
        fi
        [[ $link == *#* ]] || continue
        anchor=${link#*#}
        if [[ $target != *.md ]] || ! anchors "$target" | grep -xF -- "$anchor" >/dev/null; then
            echo "$file: the link $link names no heading of $target"
            failures=$((failures + 1))
        fi
    done < <(links "$file")
done
((failures == 0)) || exit 1
echo "${#files[@]} Markdown files: $checked relative links, each reaching its file and heading"
