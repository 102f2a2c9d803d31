#!/usr/bin/env bash
# Prints the versions of the main libraries the build compiles and links
# against: the development files' version (pkg-config) and the Debian package
# of the shared library the programs load, so that a failing run names them.
set -uo pipefail

libdir=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)
row() {  # name, pkg-config module, shared library
  local version package
  version=$(pkg-config --modversion "$2" 2>/dev/null || echo "?")
  package=$(dpkg-query -S "/usr/lib/$libdir/$3" 2>/dev/null | head -1 | cut -d: -f1)
  if [ -n "$package" ]; then
    package="$package $(dpkg-query -W -f='${Version}' "$package" 2>/dev/null)"
  else
    package="not installed"
  fi
  printf 'versions: %-12s %-9s (%s)\n' "$1" "$version" "$package"
}
row Qt Qt6Core libQt6Core.so.6
row ImageMagick MagickCore libMagickCore-6.Q16.so.6
row SQLite sqlite3 libsqlite3.so.0
row libtiff libtiff-4 libtiff.so.6
row PROJ proj libproj.so.25
row GEOS geos "libgeos.so.$(pkg-config --modversion geos 2>/dev/null)"
printf 'versions: %-12s %s\n' compiler "$(${CXX:-c++} --version 2>/dev/null | head -1)"
exit 0
