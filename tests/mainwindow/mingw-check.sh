#!/bin/sh
# Builds the Windows resource script and version reader with MinGW and
# checks what the resulting executable carries.
# Usage: mingw-check.sh <quillmere.rc> <shell dir> <versiondriver.cpp> <work dir>
set -eu
rc=$1 shell=$2 driver=$3 work=$4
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
    "$driver" "$shell/fileversion.cpp" quillmere_res.o -lversion -static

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
expect 'FILEVERSION 1, *0, *0, *0'
expect 'PRODUCTVERSION 1, *0, *0, *0'
expect 'FILEFLAGSMASK 0x3f'
expect 'FILEOS 0x40004'
expect 'FILETYPE 0x1'
expect 'BLOCK "040904b0"'
expect 'VALUE "CompanyName", "Tolvastra"'
expect 'VALUE "FileDescription", "Quillmere"'
expect 'VALUE "ProductName", "Quillmere"'
expect 'VALUE "FileVersion", "1.0.0.0"'
expect 'VALUE "ProductVersion", "1.0.0.0"'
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
exit $fail
