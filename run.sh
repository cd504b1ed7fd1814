#!/usr/bin/env bash
# Entry point for people and CI:
#   ./run.sh demo    scan the bundled example site and save its offline copy
#   ./run.sh test    install what is missing, build, run every test
#   ./run.sh gui     open the desktop window with a new project
#   ./run.sh screenshots   render the window's pages to build/screenshots/*.png (no display needed)
#   ./run.sh package   build the Debian package build/default/package/velmora_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")"

cmd=${1:-}
case "$cmd" in
  test)
    scripts/install-deps
    cmake --preset default -DVELMORA_WERROR=ON >/dev/null
    cmake --build --preset default
    ctest --preset default
    ;;
  demo)
    scripts/install-deps
    cmake --preset default -DVELMORA_WERROR=ON >/dev/null
    cmake --build --preset default --target velmora
    demo="$PWD/build/demo"
    rm -rf "$demo"
    mkdir -p "$demo/copy" "$demo/documents/Harnwick/Velmora 2/config"
    # The program's own files (options, logs) stay in the demo folder, and all five
    # website data files are written, the external ones included.
    printf '[TFormFront]\nALI_Options_SaveLoadSitemapDataOnly.Checked=0\n' \
      >"$demo/documents/Harnwick/Velmora 2/config/options.ini"
    # The example's "old-catalogue.html" is a permanent redirect to /products/.
    port=$(scripts/serve-site start --access-log \
      --server-config 'location = /old-catalogue.html { return 301 /products/; }' \
      resources/examples/site "$demo/nginx")
    trap 'scripts/serve-site stop "$demo/nginx"' EXIT
    sed -e "s#^RootPath=.*#RootPath=http://127.0.0.1:$port/#" \
        -e "s#^SaveFilesPath=.*#SaveFilesPath=$demo/copy/#" \
        resources/examples/harbour-lights.ini >"$demo/harbour-lights.ini"
    echo "run.sh demo: serving resources/examples/site at http://127.0.0.1:$port/"
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_DOCUMENTS_DIR="$demo/documents" \
      build/default/app/velmora -scan -save -exit -hide ":$demo/harbour-lights.ini" || status=$?
    scripts/serve-site stop "$demo/nginx"
    trap - EXIT
    echo
    echo "Requests the scan made (response code, address):"
    awk '{ split($0, q, "\""); split(q[2], r, " "); split(q[3], c, " "); print "  " c[1] "  " r[2] }' \
      "$demo/nginx/access.log" | sort -k2 | uniq
    echo
    echo "Offline copy:        $demo/copy/ ($(find "$demo/copy" -type f | wc -l) files)"
    echo "Website data files:  $demo/harbour-lights/"
    ls "$demo/harbour-lights" 2>/dev/null | sed 's/^/                     /'
    echo "Project file:        $demo/harbour-lights.ini"
    echo "velmora exit status: $status"
    echo
    echo "Open the copy:       file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$demo/copy/index.html")"
    exit "$status"
    ;;
  gui)
    scripts/install-deps
    cmake --preset default -DVELMORA_WERROR=ON >/dev/null
    cmake --build --preset default --target velmora
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
      echo "run.sh gui: no display (DISPLAY or WAYLAND_DISPLAY) to open the window on" >&2
      exit 2
    fi
    exec build/default/app/velmora
    ;;
  package)
    scripts/install-deps
    cmake --preset default -DVELMORA_WERROR=ON >/dev/null
    cmake --build --preset default --target velmora velmora_dict_words velmora_desktop_files
    (cd build/default && cpack -G DEB)
    ls build/default/package/*.deb
    ;;
  screenshots)
    scripts/install-deps
    cmake --preset default -DVELMORA_WERROR=ON >/dev/null
    cmake --build --preset default --target ui_screenshots
    rm -rf build/screenshots
    QT_QPA_PLATFORM=offscreen build/default/tests/ui/ui_screenshots build/screenshots
    ;;
  *)
    echo "usage: ./run.sh demo | test | gui | screenshots | package" >&2
    exit 2
    ;;
esac
