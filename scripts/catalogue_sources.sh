# Sourced: xgettext_texts OUTPUT gathers every text that passes through translated() in the
# files that octavel-cli is built of into the template OUTPUT.
xgettext_texts() {
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    (cd "$root" && find conversion cli -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
        xgettext --files-from=- --output="$1" --language=C++ -k --from-code=UTF-8 \
            --keyword=translated:1 --add-comments=TRANSLATORS: --no-wrap --add-location=file --sort-by-file \
            --package-name=Octavel --msgid-bugs-address=octavel@octavel.org)
}
