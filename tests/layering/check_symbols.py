#!/usr/bin/env python3
"""Checks that libraries link no SDL: no symbol they define or use names SDL,
SDL_mixer, SDL_ttf or SDL_image.

The engine, the toolkit, the services and the game are built to stand
without SDL (the server verifies runs on them, a headless run needs no
device); only the engine's SDL platform (engine/sdl) and the program link
it. An include of an SDL header may hide in a file that the layering check
lets through, so this reads what the compiler made.

Prints one line per library and SDL symbol found (the object file and the
symbol), and exits with 1 if there is any.
Usage: check_symbols.py NM LIBRARY...
"""
import re
import subprocess
import sys

# C names of the four libraries, and C++ names whose signature holds one of
# their types (mangled as <length>SDL_Renderer and so on).
SDL_SYMBOL = re.compile(r"^(SDL|Mix|TTF|IMG)_|[0-9](SDL|Mix|TTF|IMG)_|_TTF_Font")


def sdl_symbols(nm, library):
    listing = subprocess.run([nm, "-A", library], check=True, capture_output=True, text=True).stdout
    found = []
    for line in listing.splitlines():
        # "library:object: [address] type symbol"
        fields = line.split()
        if len(fields) < 2:
            continue
        symbol = fields[-1]
        if SDL_SYMBOL.search(symbol):
            # A defined symbol's address follows the object's name.
            where = fields[0][:-1] if fields[0].endswith(":") else fields[0].rsplit(":", 1)[0]
            found.append(f"{where}: {symbol}")
    return found


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    nm, libraries = sys.argv[1], sys.argv[2:]
    faults = []
    for library in libraries:
        faults += sdl_symbols(nm, library)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} SDL symbol(s) in libraries that must link without SDL.")
        return 1
    print(f"no SDL symbol in {len(libraries)} libraries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
