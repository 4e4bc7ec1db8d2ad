#!/usr/bin/env python3
"""Checks that a program asks the dynamic loader for no library whose name
matches a pattern (the server's verifier and the network client's curl).

Prints one line per library found, and exits with 1 if there is any.
Usage: check_needed.py OBJDUMP PROGRAM PATTERN
"""
import re
import subprocess
import sys


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    objdump, program, pattern = sys.argv[1], sys.argv[2], re.compile(sys.argv[3])
    headers = subprocess.run([objdump, "-p", program], check=True, capture_output=True, text=True).stdout
    needed = [line.split()[1] for line in headers.splitlines() if line.split()[:1] == ["NEEDED"]]
    faults = [name for name in needed if pattern.search(name)]
    for name in faults:
        print(f"{program}: needs {name}")
    print(f"{program}: {len(needed)} libraries needed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
