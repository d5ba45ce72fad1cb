#!/usr/bin/python3
"""The installed program as a user's desktop sees it.

install:  `cmake --install` into a fresh DESTDIR (prefix /usr), then checks the tree file
          by file, runs the installed programs, reads the desktop entry, metainfo, icons
          and man pages, and starts the calculator from its read-only install folder.
validate: the installed desktop entry and metainfo through desktop-file-validate and
          appstreamcli (exit 77, skipped, when they are not installed).
"""
import argparse
import configparser
import gzip
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL: " + message)
    return condition


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, timeout=60, **kwargs)


def expected_files(app_id, gui):
    files = {
        "usr/bin/numora-cli",
        "usr/share/man/man1/numora-cli.1.gz",
        "usr/share/bash-completion/completions/numora-cli",
        "usr/share/doc/numora/copyright",
        "usr/share/doc/numora/changelog.gz",
    }
    if gui:
        files |= {
            "usr/bin/numora",
            # The About box's chime, where the program looks for it: ../lib/numora.
            "usr/lib/numora/numora-chime.so",
            "usr/share/man/man1/numora.1.gz",
            f"usr/share/applications/{app_id}.desktop",
            f"usr/share/metainfo/{app_id}.metainfo.xml",
            f"usr/share/icons/hicolor/scalable/apps/{app_id}.svg",
        }
        files |= {f"usr/share/icons/hicolor/{n}x{n}/apps/{app_id}.png" for n in ICON_SIZES}
    return files


ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def read_desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str  # keys are case-sensitive
    with open(path, encoding="utf-8") as f:
        entry.read_file(f)
    return entry


def tools_from_help(numora):
    """The tool names the program's own --help lists."""
    out = run([numora, "--help"]).stdout
    text = " ".join(out.split())
    m = re.search(r"Opens a tool beside the calculator: ([^.]*)\.", text)
    return [t.strip() for t in m.group(1).split(",")] if m else []


def check_tree(root, app_id, gui):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    want = expected_files(app_id, gui)
    check(found == want, f"installed files differ: missing {sorted(want - found)}, "
                         f"unexpected {sorted(found - want)}")
    for program in ("numora", "numora-cli") if gui else ("numora-cli",):
        path = os.path.join(root, "usr/bin", program)
        check(os.access(path, os.X_OK), f"{program} is not executable")


def check_versions(root, version, gui):
    for program in ("numora", "numora-cli") if gui else ("numora-cli",):
        result = run([os.path.join(root, "usr/bin", program), "--version"])
        check(result.returncode == 0 and result.stdout == f"{program} {version}\n",
              f"{program} --version gave {result.returncode} {result.stdout!r}, "
              f"wanted '{program} {version}'")


def check_man_pages(root, gui):
    for program in ("numora", "numora-cli") if gui else ("numora-cli",):
        path = os.path.join(root, "usr/share/man/man1", program + ".1.gz")
        with gzip.open(path, "rt", encoding="utf-8") as f:
            source = f.read()
        check(re.search(rf'^\.TH "?{re.escape(program)}"? "?1"?', source, re.M),
              f"{program}.1 has no title line for section 1")
        if shutil.which("man"):
            result = run(["man", "--warnings", "-l", path], env=dict(os.environ, MANWIDTH="80"))
            check(result.returncode == 0 and result.stderr.strip() == "",
                  f"man reports for {program}.1: {result.stderr.strip()}")
            page = re.sub(".\b", "", result.stdout)  # bold and underline by overstriking
            check(re.search(rf"^NAME\n\s+{re.escape(program)} - ", page, re.M),
                  f"{program}.1 has no NAME line")
            check("--version" in page, f"{program}.1 does not describe --version")


def check_desktop_entry(root, app_id):
    path = os.path.join(root, f"usr/share/applications/{app_id}.desktop")
    entry = read_desktop_entry(path)
    main = entry["Desktop Entry"]
    check(main.get("Type") == "Application", "Type is not Application")
    check(main.get("Name") == "Numora Pro", f"Name is {main.get('Name')!r}")
    check(main.get("GenericName") == "Calculator", f"GenericName is {main.get('GenericName')!r}")
    check(main.get("Categories") == "Utility;Calculator;Office;",
          f"Categories are {main.get('Categories')!r}")
    check(len([k for k in main.get("Keywords", "").split(";") if k]) >= 3, "too few Keywords")
    # The file manager hands a workbook over as %f.
    check(main.get("Exec") == "numora %f", f"Exec is {main.get('Exec')!r}")
    check("application/vnd.ms-excel" in main.get("MimeType", "").split(";"),
          "no .xls association in MimeType")
    check(main.get("Icon") == app_id, f"Icon is {main.get('Icon')!r}")

    tools = tools_from_help(os.path.join(root, "usr/bin/numora"))
    check(len(tools) == 5, f"numora --help lists the tools {tools}")
    actions = [a for a in main.get("Actions", "").split(";") if a]
    check(actions == tools, f"desktop actions {actions} are not the program's tools {tools}")
    for action in actions:
        group = f"Desktop Action {action}"
        if not check(group in entry, f"no group [{group}]"):
            continue
        check(entry[group].get("Exec") == f"numora --tool {action}",
              f"[{group}] Exec is {entry[group].get('Exec')!r}")
        check(bool(entry[group].get("Name")), f"[{group}] has no Name")

    # What the desktop's MIME cache makes of the entry: .xls workbooks open in Numora.
    if shutil.which("update-desktop-database"):
        folder = os.path.dirname(path)
        result = run(["update-desktop-database", folder])
        check(result.returncode == 0, f"update-desktop-database: {result.stderr}")
        cache = open(os.path.join(folder, "mimeinfo.cache"), encoding="utf-8").read()
        os.remove(os.path.join(folder, "mimeinfo.cache"))
        check(re.search(rf"^application/vnd\.ms-excel=(.*;)?{re.escape(app_id)}\.desktop;",
                        cache, re.M), f"the MIME cache does not give .xls to Numora:\n{cache}")


def check_icons(root, app_id):
    for n in ICON_SIZES:
        path = os.path.join(root, f"usr/share/icons/hicolor/{n}x{n}/apps/{app_id}.png")
        check(png_size(path) == (n, n), f"{n}x{n} icon is {png_size(path)}")
    svg = ET.parse(os.path.join(root, f"usr/share/icons/hicolor/scalable/apps/{app_id}.svg"))
    check(svg.getroot().tag == "{http://www.w3.org/2000/svg}svg", "the scalable icon is no SVG")


def check_metainfo(root, app_id, version):
    tree = ET.parse(os.path.join(root, f"usr/share/metainfo/{app_id}.metainfo.xml")).getroot()
    check(tree.findtext("id") == app_id, f"metainfo id is {tree.findtext('id')!r}")
    check(tree.findtext("launchable") == f"{app_id}.desktop", "launchable is not the desktop entry")
    releases = tree.findall("releases/release")
    check(releases and releases[0].get("version") == version,
          f"newest release is not {version}")
    for binary in tree.findall("provides/binary"):
        check(os.path.exists(os.path.join(root, "usr/bin", binary.text)),
              f"metainfo provides {binary.text}, which is not installed")
    check(all(s.findtext("caption") for s in tree.findall("screenshots/screenshot")),
          "a screenshot without caption")


def check_data_folder(root):
    """The calculator started from its install folder, which its user cannot write,
    keeps its files in the per-user data folder."""
    work = tempfile.mkdtemp(prefix="data-folder-", dir=os.path.dirname(root))
    home, runtime, tmp = (os.path.join(work, d) for d in ("home", "runtime", "tmp"))
    for d in (home, runtime, tmp):
        os.makedirs(d, mode=0o700)
    bin_dir = os.path.join(root, "usr/bin")
    before = sorted(os.listdir(bin_dir))
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=runtime,
               TMPDIR=tmp, QT_QPA_PLATFORM="offscreen", NUMORA_SILENT="1")
    argv = [os.path.join(bin_dir, "numora")]
    os.chmod(bin_dir, 0o555)
    try:
        if os.geteuid() == 0:
            # root writes anywhere: run as an ordinary user, as a desktop would.
            setpriv = shutil.which("setpriv")
            if not check(setpriv is not None, "setpriv is needed to test as an ordinary user"):
                return
            for folder, dirs, _ in os.walk(work):
                os.chown(folder, 65534, 65534)
            argv = [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"] + argv
        process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # The single-instance socket shows that the program is up and answers signals.
        deadline = time.monotonic() + 60
        while (not any(n.startswith("numora-") for n in os.listdir(tmp))
               and process.poll() is None and time.monotonic() < deadline):
            time.sleep(0.1)
        if process.poll() is not None:
            check(False, "numora ended by itself: " + process.stderr.read().decode())
            return
        process.send_signal(signal.SIGTERM)
        try:
            _, err = process.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            _, err = process.communicate()
        check(process.returncode == 0, f"numora ended with {process.returncode}: {err.decode()}")
        settings = os.path.join(home, "data", "numora", "numora.ini")
        check(os.path.isfile(settings), f"no settings in the per-user folder ({settings})")
        check(sorted(os.listdir(bin_dir)) == before,
              f"numora wrote into its install folder: {sorted(os.listdir(bin_dir))}")
    finally:
        os.chmod(bin_dir, 0o755)
        shutil.rmtree(work, ignore_errors=True)


def install(args):
    shutil.rmtree(args.tree, ignore_errors=True)
    result = run(["cmake", "--install", args.build, "--prefix", "/usr"],
                 env=dict(os.environ, DESTDIR=args.tree))
    if result.returncode != 0:
        print(result.stdout + result.stderr)
        return 1
    gui = args.gui == "1"
    check_tree(args.tree, args.app_id, gui)
    check_versions(args.tree, args.version, gui)
    check_man_pages(args.tree, gui)
    if gui:
        check_desktop_entry(args.tree, args.app_id)
        check_icons(args.tree, args.app_id)
        check_metainfo(args.tree, args.app_id, args.version)
        check_data_folder(args.tree)
    print(f"{len(FAILURES)} failed")
    return 1 if FAILURES else 0


def validate(args):
    tools = {"desktop-file-validate": "desktop-file-utils", "appstreamcli": "appstream"}
    missing = [f"{t} ({p})" for t, p in tools.items() if not shutil.which(t)]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return 77
    entry = os.path.join(args.tree, f"usr/share/applications/{args.app_id}.desktop")
    result = run(["desktop-file-validate", entry])
    # Hints are advice (several main categories are asked for); errors and warnings fail.
    problems = [l for l in result.stdout.splitlines() if ": hint: " not in l]
    print(result.stdout, end="")
    check(result.returncode == 0 and not problems, "desktop-file-validate: " + "\n".join(problems))
    metainfo = os.path.join(args.tree, f"usr/share/metainfo/{args.app_id}.metainfo.xml")
    result = run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo])
    print(result.stdout, end="")
    # Infos stay: appstream cannot know that the id's reserved .example domain is ours.
    problems = [l for l in result.stdout.splitlines() if re.match(r"[EW]: ", l)]
    check(result.returncode == 0 and not problems, "appstreamcli validate: " + "\n".join(problems))
    print(f"{len(FAILURES)} failed")
    return 1 if FAILURES else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["install", "validate"])
    parser.add_argument("--build")
    parser.add_argument("--tree", required=True)
    parser.add_argument("--version")
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--gui", default="1")
    args = parser.parse_args()
    return install(args) if args.mode == "install" else validate(args)


if __name__ == "__main__":
    sys.exit(main())
