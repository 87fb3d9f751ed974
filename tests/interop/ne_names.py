"""Module names of an NE file as winedump sees it, for imports_interop.sh.

Reads `winedump dump -x FILE` on stdin: the header's module-reference count
and the offsets of the module and imported-names tables, and the hex dumps of
the resources. The names are decoded from the file at winedump's offsets; the
module-list resources (data word 0x2003) from winedump's hex dumps."""
import re
import struct
import sys

dump = sys.stdin.read()
data = open(sys.argv[1], "rb").read()
h = struct.unpack_from("<I", data, 60)[0]

count = int(re.search(r"Number of modrefs:\s+(\d+)", dump).group(1))
modtab = int(re.search(r"Module table:\s+([0-9a-f]+)", dump).group(1), 16)
imptab = int(re.search(r"Import table:\s+([0-9a-f]+)", dump).group(1), 16)
names = []
for i in range(count):
    d = struct.unpack_from("<H", data, h + modtab + 2 * i)[0]
    at = h + imptab + d
    names.append(data[at + 1:at + 1 + data[at]].decode("latin-1").lower() + ".dll")

# Resource hex dumps: lines "    00000010: 00 11 ... -.. ..  text".
blocks, current = [], None
for line in dump.splitlines():
    m = re.match(r"\s+([0-9a-f]{8}): ((?:[0-9a-f]{2}[ -]?)+)", line)
    if m:
        if int(m.group(1), 16) == 0:
            current = bytearray()
            blocks.append(current)
        current.extend(bytes.fromhex(m.group(2).replace("-", " ")))
    else:
        current = None
for b in blocks:
    if len(b) < 20 or struct.unpack_from("<H", b, 0)[0] != 0x2003:
        continue
    r = 20 + b[15] + b[17]
    while r < len(b) and b[r]:
        n = b[r + 10:r + 10 + b[r] - 1].decode("latin-1")
        if "." not in n:
            break
        if not n.lower().endswith(".frm"):
            names.append(n.lower())
        r += b[r] + 11
print(" ".join(names))
