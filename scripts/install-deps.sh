#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and benchmarking Glidora need.
# Does nothing when all of them are present. Run as root (or with sudo available).
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # testing and benchmarking
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth libgl1-mesa-dri mesa-utils
  # Qt 6: widgets, OpenGL widgets, serial port, SVG, tools, image formats
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-serialport-dev qt6-svg-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-image-formats-plugins
  libqcustomplot-dev
  # Qt's own texts (file and message dialogs, standard buttons) in German
  qt6-translations-l10n
  # storage, coding, images, compression, threads
  libsqlite3-dev sqlite3 libjsoncpp-dev libcrypto++-dev libmagick++-dev
  # the network tests make their certificate authorities with openssl
  openssl
  libjpeg-dev libpng-dev libtiff-dev zlib1g-dev libminizip-dev libopenjp2-7-dev
  libace-dev libboost-dev libboost-filesystem-dev libboost-thread-dev libboost-date-time-dev
  # Boost.Graph is the reference of the route search tests
  libboost-graph-dev
  # the feature database builder reads OpenStreetMap XML; osmium-tool checks written files
  libosmium2-dev libexpat1-dev libbz2-dev osmium-tool
  # names outside Latin-1 are transliterated when the feature databases are built
  libicu-dev
  # OpenGL helpers; OSMesa is the off-screen peer of the poster benchmark
  libgl-dev libglu1-mesa-dev freeglut3-dev libglew-dev libosmesa6-dev libpolyclipping-dev
  # side-by-side peers of the benchmarks and reference checks in tests
  libproj-dev proj-bin libcgal-dev libgeos-dev libgeos++-dev libnanoflann-dev libopenmesh-dev
  geographiclib-tools libxml2-dev
  # the demo photo service of `make run` and the photo layer tests
  python3
  # numpy's convolution is the height profile smoothing benchmark's peer
  python3-numpy
  # encoded-polyline peer of the blob codec and cloud tour column tests
  python3-polyline
  # the desktop keyring for the cloud account's password; gnome-keyring and secret-tool check it
  qtkeychain-qt6-dev gnome-keyring libsecret-tools
  # socat is the phone link benchmark's peer
  socat
  # GPX, KML, CRS and TCX peer of the exchange-format tests and benchmark; xmllint checks written XML
  gpsbabel libxml2-utils
  # the form designer starting on the display is the main-window benchmark's peer;
  # xwininfo tells when its first window is up
  designer-qt6 x11-utils
  # glmark2 calibrates the machine beside the terrain flight benchmark
  glmark2-x11
  # pidstat measures the idle program's processor share
  sysstat
  # GNU time measures the GPS import benchmark's peak memory
  time
  # printing: the tests read the PDF pages (pdfinfo, pdftotext, pdftoppm); img2pdf and vips are
  # the print and map export benchmarks' peers
  poppler-utils img2pdf libvips-tools
  # exiftool tags the test pictures and reads them back as the reference; exiv2 is the peer of
  # the photo tag benchmark; ImageMagick's convert makes pictures as other programs write them
  # and tells the Garmin custom maps' JPEGs baseline
  libimage-exiftool-perl exiv2 imagemagick
  # GDAL reads the Garmin custom maps' overlays back
  gdal-bin
  # djpeg is the peer of the thumbnail decoding benchmark
  libjpeg-turbo-progs
  # Routino is the peer of the offline route search test and benchmark
  routino libroutino-dev
  # German locale for the tests; clang and its runtime for the fuzz targets
  locales clang-14 libclang-rt-14-dev
  # fonts and text rendering in OpenGL
  libftgl-dev libfontconfig-dev fonts-liberation fonts-liberation2
  # the icon theme and the SVG converter tools/icons/make_icons.py renders the committed icons from
  breeze-icon-theme librsvg2-bin
  # the height profile window writes its workbook with libxlsxwriter; openpyxl reads it back in
  # the tests, and gnuplot is the peer of the profile plot benchmark
  libxlsxwriter-dev python3-openpyxl gnuplot-nox
  # the installation and the Debian package: their validators, the file type database and its
  # query tools (mimetype answers xdg-mime on a plain desktop), the package tools and lintian
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl dpkg-dev lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

ensure_locale() {
  # The tests run under de_DE.UTF-8 as well as C.UTF-8; generate the German locale once.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    local SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    if [ -f /etc/locale.gen ]; then
      $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
      grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
      $SUDO locale-gen >/dev/null
    else
      $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
    fi
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  ensure_locale
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ensure_locale
