#!/usr/bin/env python3
"""Checks that the include lines of the source tree point down the floors.

    base -> nothing of ours
    core -> base
    the engine's subsystems -> core, base, and subsystems listed before them
    the assembly -> the whole engine
    the SDL platform (engine/sdl) -> the whole engine; only app includes it
    toolkit -> base, plus the few engine pieces listed in TOOLKIT_EXCEPTIONS
    services -> engine
    the game's folders -> services, toolkit, engine, and the game's folders
      listed before them in GAME_FOLDERS
    app -> everything, the SDL platform included, but the server
    the server's own floors: store -> nothing of ours; verify -> game and
    what game stands on (its program replays runs); core -> store, verify
    and game; http -> nothing of ours;
    api -> http, core, store; server/main.cpp -> the server and game

Every file may include its own folder. No two folders on different floors
of the game's side (engine, toolkit, services, game, app) share a name, as
engine/app and app/ did. Prints one line per include that points anywhere
else, and per folder name found twice, naming the file, the line and the
include, and exits with 1 if there is any. Usage: check_layers.py [source root]
"""
import pathlib
import re
import sys

# The engine's subsystems, each above the ones before it: a subsystem may
# include those listed earlier, never a later one.
SUBSYSTEMS = ["application", "jobs", "prefs", "audio", "physics", "input", "anim", "render", "ui"]

# The engine pieces the toolkit's own types are built on, beyond engine/base:
# the music manager plays through an audio source on a component, the
# viewport reads the camera (and, for the view's edges alone, the height of
# the camera's entity). One place, on purpose: a new arrow from the
# toolkit into the engine is a decision, and it is taken here.
TOOLKIT_EXCEPTIONS = {
    "toolkit/AudioManager.h": {"engine/audio/AudioClip.h", "engine/audio/AudioSource.h",
                               "engine/core/Component.h", "engine/core/Ref.h"},
    "toolkit/AudioManager.cpp": {"engine/core/Engine.h", "engine/core/Entity.h"},
    "toolkit/Viewport.cpp": {"engine/render/Camera.h", "engine/core/Entity.h"},
}

ENGINE_FOLDERS = ["base", "core", *SUBSYSTEMS, "assembly"]

# The game's folders, each above the ones before it: a folder may include
# those listed earlier, never a later one. At the bottom what the game is
# called by (its version, its scenes' build indices) and the lookup of the
# two clients; then the player's stored settings and score, the replay
# format, sound, the world, the flow of the screens, the widgets every
# screen is built of (the palette, buttons, captions), the menu's sign-in,
# the scene data, and a run's home on top.
GAME_FOLDERS = ["identity", "clients", "profile", "replay", "sound", "world", "flow", "widgets", "signin", "scenes",
                "run"]
# The engine's SDL platform: the window, the painter, fonts, screenshots, SDL
# input, the mixer device. It stands on the whole engine, and nothing but the
# program (app/) stands on it, so the engine, the game and the server link
# without SDL.
PLATFORM = "engine/sdl"
SERVER_FOLDERS = ["http", "api", "core", "store", "verify"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def floor_of(path):
    """The floor a file or an include names: 'engine/core', 'toolkit', ..."""
    parts = pathlib.PurePosixPath(path).parts
    if parts[0] in ("engine", "server", "game") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def allowed(floor):
    """The floors a file of `floor` may include, besides its own."""
    engine = {"engine/" + f for f in ENGINE_FOLDERS}
    if floor == "engine/base":
        return set()
    if floor == "engine/core":
        return {"engine/base"}
    if floor == "engine/assembly":
        return engine
    if floor == PLATFORM:
        return engine
    if floor.startswith("engine/") and floor[len("engine/"):] in SUBSYSTEMS:
        below = SUBSYSTEMS[:SUBSYSTEMS.index(floor[len("engine/"):])]
        return {"engine/base", "engine/core"} | {"engine/" + f for f in below}
    if floor == "toolkit":
        return {"engine/base"}
    if floor == "services":
        return engine
    game_floors = {"game/" + f for f in GAME_FOLDERS}
    if floor.startswith("game/") and floor[len("game/"):] in GAME_FOLDERS:
        below = GAME_FOLDERS[:GAME_FOLDERS.index(floor[len("game/"):])]
        return engine | {"services", "toolkit"} | {"game/" + f for f in below}
    if floor == "app":
        return engine | {PLATFORM, "services", "toolkit"} | game_floors
    game = engine | {"services", "toolkit"} | game_floors
    if floor in ("server/store", "server/http"):
        return set()
    if floor == "server/verify":
        return game
    if floor == "server/core":
        return game | {"server/store", "server/verify"}
    if floor == "server/api":
        return game | {"server/http", "server/core", "server/store"}
    if floor == "server":
        return game | {"server/" + f for f in SERVER_FOLDERS}
    return None  # not a floor of ours


def folders_sharing_a_name(root, tops):
    """Folders of one name on different floors: which one a name means would
    depend on the reader's floor. One line per folder after the first."""
    first = {}
    faults = []
    for top in tops:
        for path in [root / top, *sorted((root / top).rglob("*"))]:
            if not path.is_dir():
                continue
            relative = path.relative_to(root).as_posix()
            floor = floor_of(relative + "/file")
            if path.name in first and floor_of(first[path.name] + "/file") != floor:
                faults.append(f"{relative}: the folder {first[path.name]} has its name on another floor; rename one")
            first.setdefault(path.name, relative)
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
    faults = []
    known = ({"engine/" + f for f in ENGINE_FOLDERS} | {"server/" + f for f in SERVER_FOLDERS}
             | {"game/" + f for f in GAME_FOLDERS} | {PLATFORM, "toolkit", "services", "app", "server"})
    for top in ["engine", "toolkit", "services", "game", "app", "server"]:
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in {".h", ".hpp", ".cpp", ".cc"}:
                continue
            relative = path.relative_to(root).as_posix()
            floor = floor_of(relative)
            may = allowed(floor)
            if may is None:
                faults.append(f"{relative}: the folder {floor} is on no floor; add it to {pathlib.Path(__file__).name}")
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                target = floor_of(included)
                if target not in known:
                    faults.append(f"{relative}:{number}: includes \"{included}\", which names no folder of ours")
                    continue
                if target == floor or target in may:
                    continue
                if included in TOOLKIT_EXCEPTIONS.get(relative, set()):
                    continue
                faults.append(f"{relative}:{number}: {floor} may not include \"{included}\" ({target})")
    names = folders_sharing_a_name(root, ["engine", "toolkit", "services", "game", "app"])
    for fault in faults + names:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) point up or sideways; see the floors at the top of {pathlib.Path(__file__).name}.")
    if names:
        print(f"{len(names)} folder name(s) on two floors.")
    return 1 if faults or names else 0


if __name__ == "__main__":
    sys.exit(main())
