#!/usr/bin/env bash
# Every text of octavel-cli and the core has its translation in every catalogue of po/, none
# fuzzy, and no catalogue keeps a text the programs no longer say.
#   catalogue_test.sh SOURCE_DIR
set -euo pipefail
source "$1/scripts/catalogue_sources.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-catalogue.XXXXXX")
trap 'rm -rf "$work"' EXIT
xgettext_texts "$work/octavel.pot"
status=0
while read -r language; do
    catalogue="$1/po/$language.po"
    msgfmt --check --output-file=/dev/null "$catalogue" || status=1
    msgcmp "$catalogue" "$work/octavel.pot" ||
        { echo "po/$language.po lacks translations: scripts/update_catalogues.sh, then translate"; status=1; }
    msgcmp --use-untranslated "$work/octavel.pot" "$catalogue" ||
        { echo "po/$language.po holds texts no program says: scripts/update_catalogues.sh"; status=1; }
done < <(grep -v '^#' "$1/po/LINGUAS")
exit $status
