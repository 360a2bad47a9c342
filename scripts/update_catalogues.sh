#!/usr/bin/env bash
# Gathers the texts of octavel-cli and the core into po/octavel.pot and merges them into every
# language of po/LINGUAS, so that translators see what is new or changed (marked fuzzy).
#   scripts/update_catalogues.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/catalogue_sources.sh
xgettext_texts po/octavel.pot
while read -r language; do
    [ -n "$language" ] || continue
    msgmerge --quiet --update --backup=none --no-wrap "po/$language.po" po/octavel.pot
done < <(grep -v '^#' po/LINGUAS)
