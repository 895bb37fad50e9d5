#!/usr/bin/env python3
"""Makes the unsigned identity package (.msix) from its manifest, without makeappx.

An .msix is a ZIP archive: the manifest, AppxBlockMap.xml (the SHA-256 of every 64 KiB
block of every other file, which Windows checks on installation) and [Content_Types].xml.
The files are stored uncompressed, so each block's hash is that of its bytes as they stand.
Signing (osslsigncode) later adds AppxSignature.p7x over the archive's digests.

    make-package.py OUTPUT.msix AppxManifest.xml
"""
import base64
import hashlib
import sys
import zipfile

BLOCK = 65536
# A fixed time for every entry: the same manifest gives the same package.
STAMP = (2020, 1, 1, 0, 0, 0)

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">\
<Override PartName="/AppxManifest.xml" ContentType="application/vnd.ms-appx.manifest+xml"/>\
<Override PartName="/AppxBlockMap.xml" ContentType="application/vnd.ms-appx.blockmap+xml"/>\
</Types>
"""


def block_map(files):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<BlockMap xmlns="http://schemas.microsoft.com/appx/2010/blockmap" '
             'HashMethod="http://www.w3.org/2001/04/xmlenc#sha256">']
    for name, data in files:
        # The local header of a stored entry: 30 bytes and the name, no extra field.
        lines.append(f'<File Name="{name.replace("/", chr(92))}" Size="{len(data)}" LfhSize="{30 + len(name)}">')
        for start in range(0, len(data), BLOCK):
            digest = base64.b64encode(hashlib.sha256(data[start:start + BLOCK]).digest()).decode()
            lines.append(f'<Block Hash="{digest}"/>')
        lines.append('</File>')
    lines.append('</BlockMap>')
    return '\n'.join(lines) + '\n'


def entry(name):
    info = zipfile.ZipInfo(name, STAMP)
    info.compress_type = zipfile.ZIP_STORED
    return info


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    output, manifest = sys.argv[1:]
    with open(manifest, 'rb') as file:
        files = [('AppxManifest.xml', file.read())]
    with zipfile.ZipFile(output, 'w') as package:
        for name, data in files:
            package.writestr(entry(name), data)
        package.writestr(entry('AppxBlockMap.xml'), block_map(files).encode())
        package.writestr(entry('[Content_Types].xml'), CONTENT_TYPES.encode())


if __name__ == '__main__':
    main()
