"""Compares the import reader with objdump over many files, for imports_interop.sh.

Usage: pe_compare.py <our dump tool> <file>...  (file names without blanks'
troubles: they are passed as arguments, never through a shell). One run of our
tool and objdump in batches; objdump's "DLL Name:" lines per file, lower-cased,
must equal our names in order; a file objdump does not recognise must not be
read by us. Prints the number of PE files checked; exit status 1 on a mismatch."""
import re
import subprocess
import sys

tool, files = sys.argv[1], sys.argv[2:]
ours = {}
out = subprocess.run([tool] + files, capture_output=True, text=True, check=True).stdout
for line in out.splitlines():
    path, status, names = line.split("\t")
    ours[path] = (status, names)

theirs = {}
for i in range(0, len(files), 200):
    batch = files[i:i + 200]
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p"] + batch, capture_output=True,
                         text=True, errors="replace").stdout
    current = None
    for line in out.splitlines():
        m = re.match(r"^(.*):\s+file format (\S+)$", line)
        if m and m.group(1) in ours:
            current = m.group(1)
            theirs[current] = []
            continue
        m = re.match(r"^\s*DLL Name: (.*)$", line)
        if m and current:
            theirs[current].append(m.group(1).strip().lower())

fail = 0
for path in files:
    status, names = ours[path]
    if path in theirs:
        if status != "read" or names != " ".join(theirs[path]):
            print(f"FEHLER: {path}: ours {status} [{names}] objdump [{' '.join(theirs[path])}]")
            fail = 1
    elif status == "read":
        print(f"FEHLER: {path}: objdump rejects it, we read [{names}]")
        fail = 1
print(len(theirs))
sys.exit(fail)
