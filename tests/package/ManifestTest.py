#!/usr/bin/env python3
"""Checks the Explorer package's manifest the way Windows will read it, without Windows.

    ManifestTest.py AppxManifest.xml ClassId.h Assets/ make-package.py

What it checks, each against the package manifest schema reference:
- the file is well-formed XML, and each prefix is bound to its documented namespace URI;
  every prefix used is declared, and every optional one is listed in IgnorableNamespaces;
- each element sits under its documented parent (desktop5:Verb in desktop5:ItemType in
  desktop4:FileExplorerContextMenus in a desktop4:Extension of category
  windows.fileExplorerContextMenus in Application/Extensions; com:Class in
  com:SurrogateServer in com:ComServer in a com:Extension of category windows.comServer);
- the attributes keep their documented forms: Identity's four-part version and publisher
  name, verb Ids of 3 to 64 letters and digits, GUIDs without braces, a threading model from
  the documented list, item types "*", "Directory" and "Directory\\Background";
- an external location: uap10:AllowExternalContent true in Properties, and the application
  as a medium-integrity win32App (uap10:TrustLevel, uap10:RuntimeBehavior) on a Windows
  version that knows packages with external content (10.0.19041 or later), with runFullTrust;
- the commands are the library's: each verb's Clsid is a class of the COM server, in
  Dovrelle.dll, and both are exactly the Windows 11 command classes of src/ContextMenu/ClassId.h;
- the logos the manifest names exist in package/Assets as PNG files of their sizes;
- make-package.py turns the manifest into a package whose block map hashes every 64 KiB
  block of the manifest as stored.
"""
import base64
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

NAMESPACES = {
    '': 'http://schemas.microsoft.com/appx/manifest/foundation/windows10',
    'uap': 'http://schemas.microsoft.com/appx/manifest/uap/windows10',
    'uap10': 'http://schemas.microsoft.com/appx/manifest/uap/windows10/10',
    'desktop4': 'http://schemas.microsoft.com/appx/manifest/desktop/windows10/4',
    'desktop5': 'http://schemas.microsoft.com/appx/manifest/desktop/windows10/5',
    'com': 'http://schemas.microsoft.com/appx/manifest/com/windows10',
    'rescap': 'http://schemas.microsoft.com/appx/manifest/foundation/windows10/restrictedcapabilities',
}
GUID = re.compile(r'^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$')
THREADING_MODELS = {'Both', 'STA', 'MTA', 'MainSTA', 'Neutral'}
ITEM_TYPES = ['*', 'Directory', 'Directory\\Background']

MANIFEST, CLASS_IDS, ASSETS, MAKE_PACKAGE = sys.argv[1:5]
del sys.argv[1:5]


def tag(name):
    prefix, _, local = name.rpartition(':')
    return '{%s}%s' % (NAMESPACES[prefix], local)


def attribute(name):
    prefix, _, local = name.rpartition(':')
    return '{%s}%s' % (NAMESPACES[prefix], local) if prefix else local


def only(parent, path):
    found = parent.findall(path, {k or 'm': v for k, v in NAMESPACES.items()})
    assert len(found) == 1, f'{path}: {len(found)} found under {parent.tag}'
    return found[0]


def all_of(parent, path):
    return parent.findall(path, {k or 'm': v for k, v in NAMESPACES.items()})


def library_class_ids():
    """The Windows 11 command classes of ClassId.h, as GUID texts."""
    with open(CLASS_IDS) as file:
        text = file.read()
    ids = {}
    for name, body in re.findall(r'constexpr CLSID (k\w+ClassId) = \{\s*([^;]+)\};', text):
        numbers = [int(n, 16) for n in re.findall(r'0x([0-9A-Fa-f]+)', body)]
        ids[name] = '%08X-%04X-%04X-%02X%02X-%s' % (*numbers[:5], ''.join('%02X' % n for n in numbers[5:]))
    return {ids['kConvertCommandClassId'], ids['kOpenCommandClassId']}


class ManifestTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(MANIFEST, 'rb') as file:
            cls.source = file.read()
        cls.root = ElementTree.fromstring(cls.source)
        cls.declared = dict(re.findall(rb'xmlns(?::(\w+))?="([^"]+)"', cls.source))

    def test_namespaces_are_the_documented_ones(self):
        self.assertEqual(self.root.tag, tag('Package'))
        declared = {prefix.decode(): uri.decode() for prefix, uri in self.declared.items()}
        self.assertEqual(declared, NAMESPACES)
        used = {p.decode() for p in re.findall(rb'<\/?(\w+):', self.source)}
        self.assertTrue(used <= set(NAMESPACES) - {''}, used)
        ignorable = set(self.root.get('IgnorableNamespaces', '').split())
        self.assertEqual(ignorable, set(NAMESPACES) - {''})

    def test_identity_and_external_location(self):
        identity = only(self.root, 'm:Identity')
        self.assertRegex(identity.get('Name'), r'^[A-Za-z0-9.\-]{3,50}$')
        self.assertRegex(identity.get('Version'), r'^\d+\.\d+\.\d+\.\d+$')
        self.assertRegex(identity.get('Publisher'), r'^CN=.+')
        self.assertIn(identity.get('ProcessorArchitecture'), {'x64', 'x86', 'arm64', 'neutral'})
        properties = only(self.root, 'm:Properties')
        self.assertEqual(only(properties, 'uap10:AllowExternalContent').text, 'true')
        for required in ('m:DisplayName', 'm:PublisherDisplayName', 'm:Logo'):
            only(properties, required)
        family = only(self.root, 'm:Dependencies/m:TargetDeviceFamily')
        self.assertEqual(family.get('Name'), 'Windows.Desktop')
        version = tuple(int(n) for n in family.get('MinVersion').split('.'))
        self.assertGreaterEqual(version, (10, 0, 19041, 0), 'external content needs Windows 10 2004')
        only(self.root, 'm:Resources/m:Resource')
        capabilities = {c.get('Name') for c in all_of(self.root, 'm:Capabilities/rescap:Capability')}
        self.assertIn('runFullTrust', capabilities)
        application = only(self.root, 'm:Applications/m:Application')
        self.assertEqual(application.get('Executable'), 'quenvar.exe')
        self.assertEqual(application.get(attribute('uap10:TrustLevel')), 'mediumIL')
        self.assertEqual(application.get(attribute('uap10:RuntimeBehavior')), 'win32App')
        only(application, 'uap:VisualElements')

    def test_context_menu_entries_name_the_libraries_commands(self):
        extensions = only(self.root, 'm:Applications/m:Application/m:Extensions')
        menus = only(extensions, 'desktop4:Extension')
        self.assertEqual(menus.get('Category'), 'windows.fileExplorerContextMenus')
        item_types = all_of(menus, 'desktop4:FileExplorerContextMenus/desktop5:ItemType')
        self.assertEqual([t.get('Type') for t in item_types], ITEM_TYPES)
        verbs = set()
        for item_type in item_types:
            for verb in all_of(item_type, 'desktop5:Verb'):
                self.assertRegex(verb.get('Id'), r'^[A-Za-z0-9]{3,64}$')
                self.assertRegex(verb.get('Clsid'), GUID)
                verbs.add((verb.get('Id'), verb.get('Clsid').upper()))
            self.assertEqual(len(all_of(item_type, 'desktop5:Verb')), 2, item_type.get('Type'))
        self.assertEqual({clsid for _, clsid in verbs}, library_class_ids())
        self.assertEqual(len({verb_id for verb_id, _ in verbs}), 2, 'one Id per command')

        server = only(extensions, 'com:Extension')
        self.assertEqual(server.get('Category'), 'windows.comServer')
        classes = all_of(server, 'com:ComServer/com:SurrogateServer/com:Class')
        for com_class in classes:
            self.assertRegex(com_class.get('Id'), GUID)
            self.assertEqual(com_class.get('Path'), 'Dovrelle.dll')
            self.assertIn(com_class.get('ThreadingModel'), THREADING_MODELS)
        self.assertEqual({c.get('Id').upper() for c in classes}, library_class_ids())

    def test_logos_exist_at_their_sizes(self):
        visual = only(self.root, 'm:Applications/m:Application/uap:VisualElements')
        logos = {
            only(self.root, 'm:Properties/m:Logo').text: (50, 50),
            visual.get('Square150x150Logo'): (150, 150),
            visual.get('Square44x44Logo'): (44, 44),
        }
        for name, size in logos.items():
            self.assertTrue(name.startswith('Assets\\'), name)
            with open(os.path.join(ASSETS, name.split('\\', 1)[1]), 'rb') as file:
                head = file.read(24)
            self.assertEqual(head[:8], b'\x89PNG\r\n\x1a\n', name)
            self.assertEqual(struct.unpack('>II', head[16:24]), size, name)

    def test_package_block_map_hashes_the_manifest(self):
        with tempfile.TemporaryDirectory() as folder:
            package_path = os.path.join(folder, 'Quenvar.msix')
            subprocess.run([sys.executable, MAKE_PACKAGE, package_path, MANIFEST], check=True)
            with zipfile.ZipFile(package_path) as package:
                self.assertEqual(package.namelist(), ['AppxManifest.xml', 'AppxBlockMap.xml', '[Content_Types].xml'])
                stored = package.read('AppxManifest.xml')
                self.assertEqual(stored, self.source)
                block_map = ElementTree.fromstring(package.read('AppxBlockMap.xml'))
                info = package.getinfo('AppxManifest.xml')
                self.assertEqual(info.compress_type, zipfile.ZIP_STORED)
                ElementTree.fromstring(package.read('[Content_Types].xml'))
        ns = {'b': 'http://schemas.microsoft.com/appx/2010/blockmap'}
        files = block_map.findall('b:File', ns)
        self.assertEqual([f.get('Name') for f in files], ['AppxManifest.xml'])
        self.assertEqual(int(files[0].get('Size')), len(self.source))
        self.assertEqual(int(files[0].get('LfhSize')), 30 + len('AppxManifest.xml'))
        hashes = [b.get('Hash') for b in files[0].findall('b:Block', ns)]
        expected = [base64.b64encode(hashlib.sha256(self.source[i:i + 65536]).digest()).decode()
                    for i in range(0, len(self.source), 65536)]
        self.assertEqual(hashes, expected)


if __name__ == '__main__':
    unittest.main()
