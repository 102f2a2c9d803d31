# Checks of an installed tree shared by scripts/check-install.sh and
# scripts/check-deb.sh (sourced, not run). Each check prints what failed and
# returns non-zero.

# fail MESSAGE: prints the message and ends the script.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# check_files SHARE BIN: the installed files, the icons' sizes, and the desktop
# entry and AppStream file under their validators.
check_files() {
  local share=$1 bin=$2
  for f in "$bin/glidora" "$bin/glidora-demodata" "$bin/glidora-mkfeaturedb" \
           "$share/glidora/NormLayout.xml" "$share/glidora/default.jpg" \
           "$share/glidora/data/camview_background.tif" \
           "$share/applications/glidora.desktop" "$share/metainfo/glidora.metainfo.xml" \
           "$share/mime/packages/glidora.xml" "$share/icons/hicolor/scalable/apps/glidora.svg" \
           "$share/man/man1/glidora.1.gz" "$share/man/man1/glidora-demodata.1.gz" \
           "$share/man/man1/glidora-mkfeaturedb.1.gz"; do
    [ -f "$f" ] || fail "$f is not installed"
  done
  for n in 16 22 24 32 48 64 128 256 512; do
    local icon="$share/icons/hicolor/${n}x${n}/apps/glidora.png"
    [ -f "$icon" ] || fail "$icon is not installed"
    # The PNG header's width and height (bytes 16..23, big-endian).
    local size
    size=$(od -An -tu1 -j16 -N8 "$icon" | awk '{printf "%dx%d", $3*256+$4, $7*256+$8}')
    [ "$size" = "${n}x${n}" ] || fail "$icon is $size"
  done
  desktop-file-validate "$share/applications/glidora.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$share/metainfo/glidora.metainfo.xml" || fail "appstreamcli validate"
  # The licence as the AppStream file and the package's copyright file state it.
  grep -q '<project_license>GPL-3.0-or-later</project_license>' "$share/metainfo/glidora.metainfo.xml" ||
    fail "the AppStream file does not state GPL-3.0-or-later"
  local copyright="$share/doc/glidora/copyright"
  [ -f "$copyright" ] || fail "$copyright is not installed"
  grep -A2 '^Files: \*$' "$copyright" | grep -q '^License: GPL-3+$' ||
    fail "$copyright does not give the program's files GPL-3+"
  for page in glidora glidora-demodata glidora-mkfeaturedb; do
    [ -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" 2>&1 >/dev/null)" ] ||
      fail "the manual page $page.1 has warnings"
  done
}

# picture_is_not_blank PNG: the picture has more than 50 colours.
picture_is_not_blank() {
  local colours
  colours=$(convert "$1" -format %k info:) || fail "$1 is not a picture"
  [ "$colours" -gt 50 ] || fail "$1 is blank ($colours colours)"
  echo "$1: $colours colours"
}
