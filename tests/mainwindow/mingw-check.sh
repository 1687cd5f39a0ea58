#!/bin/sh
# Builds the Windows resource script and version reader with MinGW and
# checks what the resulting executable carries.
# Usage: mingw-check.sh <quillmere.rc> <shell dir> <versiondriver.cpp> <work dir>
#                       <file version> <product version>
set -eu
rc=$1 shell=$2 driver=$3 work=$4 file_version=$5 product_version=$6
file_parts=$(echo "$file_version" | sed 's/\./, */g')
product_parts=$(echo "$product_version" | sed 's/\./, */g')
windres=x86_64-w64-mingw32-windres
gxx=x86_64-w64-mingw32-g++
for tool in $windres $gxx; do
    if ! command -v $tool >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
mkdir -p "$work"
cd "$work"

$windres --input-format=rc --output-format=coff -i "$rc" -o quillmere_res.o
$gxx -std=c++17 -Wall -Wextra -Werror -I"$shell" -o versiondriver.exe \
    "$driver" "$shell/fileversionwindows.cpp" quillmere_res.o -lversion -static

# Read the resources back out of the executable and look at them.
$windres --input-format=coff --output-format=rc -i quillmere_res.o -o resources.rc
fail=0
expect() {
    if ! grep -q -- "$1" resources.rc; then
        echo "missing in the resources: $1"
        fail=1
    fi
}
expect '"IDI_ICON1" 14'
expect 'Has 8 elements'
expect "FILEVERSION $file_parts\$"
expect "PRODUCTVERSION $product_parts\$"
expect 'FILEFLAGSMASK 0x3f'
expect 'FILEOS 0x40004'
expect 'FILETYPE 0x1'
expect 'BLOCK "040904b0"'
expect 'VALUE "CompanyName", "Tolvastra"'
expect 'VALUE "FileDescription", "Quillmere"'
expect 'VALUE "ProductName", "Quillmere"'
expect "VALUE \"FileVersion\", \"$file_version\""
expect "VALUE \"ProductVersion\", \"$product_version\""
expect 'VALUE "OriginalFilename", "quillmere.exe"'
expect 'VALUE "LegalCopyright"'
expect 'VALUE "Translation", 0x409, 1200'
expect '^1 24 '

# The manifest that the script embeds (resource type 24 above).
for text in 'level="asInvoker"' 'uiAccess="false"' 'Microsoft.Windows.Common-Controls' 'version="6.0.0.0"'; do
    if ! grep -q -- "$text" "$shell/windows/quillmere.manifest"; then
        echo "missing in the manifest: $text"
        fail=1
    fi
done

if [ -n "$(command -v x86_64-w64-mingw32-objdump)" ]; then
    x86_64-w64-mingw32-objdump -p versiondriver.exe | grep -q 'VERSION.dll' || {
        echo "the driver does not import the version library"; fail=1; }
fi
# Where Wine is at hand, run the reader on its own executable.
wine=$(command -v wine64 || command -v wine || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
if [ -n "$wine" ]; then
    read_version=$(WINEPREFIX="$work/wine" WINEDEBUG=-all timeout 120 "$wine" ./versiondriver.exe 2>/dev/null | tr -d '\r') || {
        echo "the version reader found no version resource"; fail=1; }
    [ "$read_version" = "$file_version" ] || { echo "version read under Wine: '$read_version'"; fail=1; }
fi
exit $fail
