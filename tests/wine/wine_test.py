#!/usr/bin/env python3
"""The packed Windows program under Wine, on an X server of its own.

window     the portable zip unpacked into a folder with a Cyrillic name; the
           program started from its own folder copies the starter base
           into it as bd.txt and offers its words; words learned there
           survive the same zip unpacked again over the folder; then
           started from another one holding bd.txt: Russian typed with
           Windows key events, Ctrl+1, the learn button, the copy button
           (the clipboard read back through X), Alt+F4; bd.txt's bytes
           checked; the licence texts the zip carries; the session's end
           (WM_QUERYENDSESSION) answered like a close, a kill survived by
           the draft.
installer  the installer started as a person starts it, its first page
           showing the program's licence; then run silently in a fresh Wine
           prefix, its files and licence texts, uninstall entry and
           Start-menu shortcut checked, nothing put into the user's
           Documents, the program started through the shortcut (it must
           work there, copy the starter base in and offer its words),
           closed; a user's bd.txt kept byte for byte by installing again
           and by the silent uninstall.

Run by ctest in a Windows build made on Linux; every failure says what a
person would have seen go wrong.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

TITLE = "Mirtal ver 1.3"
INFO_LINE = "Mirtal програма для тех кто медленно печатает, адресс сайта http://mirtal.example\r\n"
# Places in the window's client area, from the layout.
TEXT_BOX = (297, 277)
LEARN_BUTTON = (225, 447)  # "Запомнить новые слова из текста"
COPY_BUTTON = (420, 447)  # "скопировать весь текст в память"
CLEAR_BUTTON = (557, 449)  # "Очистить"
VK_CONTROL, VK_MENU, VK_F4, VK_1, VK_3 = 0x11, 0x12, 0x73, 0x31, 0x33
VK_RETURN, VK_ESCAPE = 0x0D, 0x1B


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def cp1251(text):
    return text.encode("cp1251")


def code_points(text):
    return ",".join(f"{ord(c):x}" for c in text)


def wait_until(done, seconds=30, step=0.1):
    """Polls for a state the program gets to; a deadline, not a measurement."""
    deadline = time.monotonic() + seconds
    while not done():
        if time.monotonic() > deadline:
            return False
        time.sleep(step)
    return True


def running(command_part):
    """Whether a process whose command line holds this text runs (Wine's
    processes show their Windows command lines)."""
    for cmdline in glob.glob("/proc/[0-9]*/cmdline"):
        try:
            if command_part.encode() in Path(cmdline).read_bytes():
                return True
        except OSError:
            pass
    return False


def read_bytes(path):
    try:
        return Path(path).read_bytes()
    except FileNotFoundError:
        return None


class Session:
    """An X server of its own and a Wine prefix for one test."""

    def __init__(self, args, work, prefix):
        self.args = args
        self.work = work
        self.xvfb = None
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        check(number, "Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ)
        for name in ("WINEPATH", "WINEDLLPATH", "QT_QPA_PLATFORM", "QT_PLUGIN_PATH"):
            self.env.pop(name, None)
        self.env.update({
            "DISPLAY": self.display,
            "WINEPREFIX": str(prefix),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            # A Russian Windows; Wine also takes the encoding of file names from it.
            "LC_ALL": "ru_RU.UTF-8",
            "LANG": "ru_RU.UTF-8",
            "HOME": str(work / "home"),
            # The update check meets a proxy that refuses at once: no network needed.
            "http_proxy": "http://127.0.0.1:9",
        })
        (work / "home").mkdir(exist_ok=True)
        self.programs = []

    def wine(self, *command, cwd=None, check_status=True):
        # The output goes to a file, never a pipe: Wine's own processes started
        # meanwhile (the prefix's services, a program started through "start")
        # inherit it, and reading a pipe would wait for them all to end.
        with tempfile.TemporaryFile(dir=self.work) as output_file:
            result = subprocess.run([self.args.wine, *map(str, command)], cwd=cwd, env=self.env,
                                    stdout=output_file, stderr=subprocess.STDOUT, timeout=120)
            output_file.seek(0)
            output = output_file.read().decode("utf-8", "replace")
        if check_status:
            check(result.returncode == 0, f"wine {' '.join(map(str, command))} ended with "
                                          f"{result.returncode}:\n{output}")
        return output

    def boot(self):
        """Makes the Wine prefix before anything runs in it: a program started
        while another one still makes it would wait on it."""
        self.wine("wineboot", "-i")

    def start(self, *command, cwd, output=None):
        """Starts a program and goes on; its output goes to the file `output`
        when one is given, for a failure to show."""
        with open(output or os.devnull, "wb") as sink:
            program = subprocess.Popen([self.args.wine, *map(str, command)], cwd=cwd, env=self.env,
                                       stdout=sink, stderr=subprocess.STDOUT)
        self.programs.append(program)
        return program

    def input(self, *commands):
        """A person's keys and clicks, sent to the program's window."""
        self.wine(self.args.input, "window", TITLE, *commands)

    def input_to(self, title, *commands):
        """Keys and clicks for another window of the program (a question)."""
        self.wine(self.args.input, "window", title, *commands)

    def screenshot(self, name):
        shot = self.args.build / name
        subprocess.run(["import", "-display", self.display, "-window", "root", str(shot)], check=True, env=self.env)
        colours = subprocess.run(["convert", str(shot), "-format", "%k", "info:"],
                                 check=True, stdout=subprocess.PIPE).stdout.decode()
        # A window drawn with its texts has many colours; a blank screen has one.
        check(int(colours) > 20, f"the screen shows no window ({colours} colours in {shot})")
        print(f"screenshot: {shot}")

    def clipboard(self):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=10)
        return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else None

    def close(self):
        for program in self.programs:
            if program.poll() is None:
                program.kill()
                program.wait()
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stderr=subprocess.DEVNULL)
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()


# The files of the program that both packages must hold.
PROGRAM_FILES = ("mirtal.exe", "qt.conf", "Qt6Widgets.dll", "platforms/qwindows.dll", "styles/qwindowsvistastyle.dll",
                 "imageformats/qjpeg.dll", "translations/qtbase_ru.qm", "starter-base.txt",
                 "starter-base-notices.txt")


REPO = Path(__file__).resolve().parents[2]
# The licence texts both packages carry in licenses/, each with words it
# must hold, and which shipped files each covers.
LICENCE_TEXTS = {
    "Qt-LGPL-3.0.txt": "GNU LESSER GENERAL PUBLIC LICENSE",
    "GPL-3.0.txt": "GNU GENERAL PUBLIC LICENSE",
    "libcurl.txt": "COPYRIGHT AND PERMISSION NOTICE",
    "MinGW-w64-runtime.txt": "winpthreads",
    "GCC-runtime-library.txt": "GCC RUNTIME LIBRARY EXCEPTION",
}
# Code Qt's source bundles into the libraries shipped, by a word of its
# licence file's name in licenses/qt-bundled.
QT_BUNDLED = ("zlib", "pcre2", "harfbuzz", "libpng", "libjpeg", "doubleconversion", "md4c", "freetype")


def licence_of(name):
    """The licence text in licenses/ that covers a shipped DLL, or None."""
    base = name.split("/")[-1].lower()
    if base.startswith("qt6") or name.split("/")[0] in ("platforms", "styles", "imageformats"):
        return "Qt-LGPL-3.0.txt"
    if base in ("libstdc++-6.dll", "libgcc_s_seh-1.dll"):
        return "GCC-runtime-library.txt"
    if base == "libwinpthread-1.dll":
        return "MinGW-w64-runtime.txt"
    return None


def check_licences(folder):
    """The licences a package must carry, in the folder it unpacks or
    installs into: the program's own, one for every DLL it ships, those of
    the code bundled into Qt, and where Qt's exact source comes from."""
    check(read_bytes(folder / "LICENSE.txt") == read_bytes(REPO / "LICENSE"),
          f"{folder / 'LICENSE.txt'} is not the program's licence")
    licences = folder / "licenses"
    for name, words in LICENCE_TEXTS.items():
        text = read_bytes(licences / name) or b""
        check(words.encode() in text, f"licenses/{name} is missing or does not hold {words!r}")
    for dll in sorted(folder.rglob("*.dll")):
        name = dll.relative_to(folder).as_posix()
        check(licence_of(name), f"{name} is shipped with no licence text known for it")
    bundled = [p.name.lower() for p in (licences / "qt-bundled").glob("*.txt")]
    for word in QT_BUNDLED:
        check(any(word in name for name in bundled), f"licenses/qt-bundled has no licence of {word}: {bundled}")
    note = (read_bytes(licences / "qt-source.txt") or b"").decode("utf-8", "replace")
    qt_version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "qt6-base-dev-tools"], stdout=subprocess.PIPE,
                                text=True).stdout
    check(f"qt6-base={qt_version}" in note and "qt-patch.sh" in note,
          f"licenses/qt-source.txt does not say where Qt {qt_version}'s source is:\n{note}")
    check(read_bytes(licences / "qt-patch.sh") == read_bytes(REPO / "scripts/windows/patch-qt.sh"),
          "licenses/qt-patch.sh is not the patch the build applies")


def starter_base(args):
    """The starter base the build made, which the packages must bring."""
    starter = read_bytes(args.build / "starter" / "starter-base.txt")
    check(starter and starter.count(b"\r\n") > 100000, "the build's starter base is missing or small")
    return starter


def offers_starter_words(session):
    """Types «здравс» into the window and takes slot 1, 2, … in turn, copying
    the text each time: «здравствуйте» must be among the slots, wherever the
    starter base's order puts it. Ends with the text copied, so a close asks
    nothing."""
    taken = []
    for slot in range(1, 7):
        before = session.clipboard()
        session.input("click", *CLEAR_BUTTON, "click", *TEXT_BOX, "type", code_points("здравс"), "pause", "300",
                      "chord", f"{VK_CONTROL:x},{VK_1 + slot - 1:x}", "pause", "1200", "click", *COPY_BUTTON)
        check(wait_until(lambda: session.clipboard() != before, 10),
              f"Ctrl+{slot} after «здравс» changed nothing the copy button gave: {session.clipboard()!r}")
        taken.append(session.clipboard())
        if taken[-1] == "здравствуйте ":
            return
    check(False, f"«здравс» and Ctrl+1 … Ctrl+6 gave {taken}, none of them 'здравствуйте ': no starter base")


def package(args, suffix):
    path = args.build / f"Mirtal-{args.version}-{suffix}"
    program = args.build / "mirtal.exe"
    check(path.exists(), f"{path} is missing: scripts/windows/package.sh makes it after the build")
    check(path.stat().st_mtime >= program.stat().st_mtime,
          f"{path} is older than {program}: run scripts/windows/package.sh again")
    return path


def window_test(args, work):
    # Unpacked where a person might: a folder with a Cyrillic name.
    program_dir = work / "Программа Миртал"
    zip_path = package(args, "win64.zip")
    with zipfile.ZipFile(zip_path) as z:
        names = z.namelist()
        check(not any(Path(n).name.lower() == "bd.txt" for n in names), "the zip holds a bd.txt")
        z.extractall(program_dir)
    folder = program_dir / f"Mirtal-{args.version}"
    exe = folder / "mirtal.exe"
    check(exe.exists(), f"mirtal.exe is not in the zip's folder Mirtal-{args.version}")
    # What the window needs beside the program: without the style plugin it
    # still starts, but drawn in Qt's own style instead of the system's.
    for name in PROGRAM_FILES:
        check((folder / name).exists(), f"the zip lacks {name}")
    check_licences(folder)
    starter = starter_base(args)
    check(read_bytes(folder / "starter-base.txt") == starter, "the zip's starter-base.txt is not the build's")
    texts = work / "Мои тексты"
    texts.mkdir()
    base = texts / "bd.txt"
    base.write_bytes(cp1251("дом\r\nкот\r\nпривет\r\nпримета\r\n"))

    # A prefix of its own each run, as the installer test has: no state of an earlier run.
    session = Session(args, work, work / "prefix")
    try:
        session.boot()
        # Started from its own folder, as a double-click starts it: the
        # program copies the starter base in as the folder's bd.txt.
        program = session.start(exe, cwd=folder)
        offers_starter_words(session)
        session.input("chord", f"{VK_MENU:x},{VK_F4:x}", "gone")
        check(wait_until(lambda: program.poll() is not None), "the program still runs after its window closed")
        check(read_bytes(folder / "bd.txt") == starter, "the program did not copy the starter base, or the close changed it")

        # Words learned there, then the same zip unpacked over the folder
        # again (Explorer's «Заменить» answered yes): the words stay.
        learned_there = starter + cp1251("мойслово\r\n")
        (folder / "bd.txt").write_bytes(learned_there)
        with zipfile.ZipFile(zip_path) as z:
            z.extractall(program_dir)
        check(read_bytes(folder / "bd.txt") == learned_there, "unpacking the zip again replaced the learned words")

        program = session.start(exe, cwd=texts)
        session.input("pause", "500")
        session.screenshot("wine_window_test_start.png")
        check(read_bytes(texts / "info.txt") == cp1251(INFO_LINE),
              f"info.txt in the Cyrillic working folder: {read_bytes(texts / 'info.txt')!r}")

        # "при" shows привет first; Ctrl+1 takes it with a space; then a new word.
        session.input("click", *TEXT_BOX, "type", code_points("при"), "pause", "300",
                      "chord", f"{VK_CONTROL:x},{VK_1:x}", "pause", "1200", "type", code_points("Кошка"))
        session.input("click", *LEARN_BUTTON)
        learned = cp1251("дом\r\nкот\r\nкошка\r\nпривет\r\nпримета\r\n")
        check(wait_until(lambda: read_bytes(base) == learned),
              f"bd.txt after learning: {read_bytes(base)!r}, expected {learned!r}")

        # The click left the keyboard in the text: the next letters go there.
        session.input("type", code_points(" и"), "pause", "300")
        session.input("click", *COPY_BUTTON)
        check(wait_until(lambda: session.clipboard() == "привет Кошка и", 10),
              f"the clipboard holds {session.clipboard()!r}, expected 'привет Кошка и'")
        session.screenshot("wine_window_test_typed.png")

        session.input("chord", f"{VK_MENU:x},{VK_F4:x}", "gone")
        check(wait_until(lambda: program.poll() is not None), "the program still runs after its window closed")
        check(program.returncode == 0, f"the program ended with {program.returncode}")
        check(read_bytes(base) == learned, f"bd.txt after the close: {read_bytes(base)!r}")

        session_end(session, exe, texts)
    finally:
        session.close()


def session_end(session, exe, texts):
    """The session ends with a text unsaved. Windows asks the program first
    (WM_QUERYENDSESSION): it asks what a close asks, and Отмена keeps the
    session and the text. A kill waits for nothing: the draft written within
    seconds of the typing stays, and the next start offers it back."""
    program = session.start(exe, cwd=texts)
    session.input("click", *TEXT_BOX, "type", code_points("полчаса текста"), "pause", "300")
    # The keys sent are only queued: on a busy machine the program may not have
    # read them yet, and with no text it lets the session end without a
    # question. The draft holding the text says it has them.
    draft = texts / ".mirtal-draft.txt"
    check(wait_until(lambda: read_bytes(draft) == cp1251("полчаса текста"), 30), f"the draft: {read_bytes(draft)!r}")
    ending_output = session.work / "endsession.txt"
    ending = session.start(session.args.input, "window", TITLE, "endsession", "no", cwd=texts, output=ending_output)
    session.input_to("Mirtal", "pause", "500", "chord", f"{VK_ESCAPE:x}")
    check(wait_until(lambda: ending.poll() is not None, 60), "WM_QUERYENDSESSION got no answer")
    check(ending.returncode == 0, "the program did not refuse the session's end after Отмена in its question: "
                                  + ending_output.read_text("utf-8", "replace"))
    check(program.poll() is None, "the program ended though it refused the session's end")

    check(read_bytes(draft) == cp1251("полчаса текста"), f"the draft after Отмена: {read_bytes(draft)!r}")
    program.kill()
    program.wait()
    check(read_bytes(draft) == cp1251("полчаса текста"), f"the draft after the kill: {read_bytes(draft)!r}")

    program = session.start(exe, cwd=texts)
    # «Восстановить текст, который не был сохранён?»: Enter is its Да.
    session.input_to("Mirtal", "pause", "300")
    session.screenshot("wine_window_test_draft_offered.png")
    session.input_to("Mirtal", "chord", f"{VK_RETURN:x}")
    session.input("pause", "500")
    session.screenshot("wine_window_test_draft_taken.png")
    session.input("click", *COPY_BUTTON)
    check(wait_until(lambda: session.clipboard() == "полчаса текста", 10),
          f"the text offered back: the clipboard holds {session.clipboard()!r}")
    session.input("chord", f"{VK_MENU:x},{VK_F4:x}", "gone")
    check(wait_until(lambda: program.poll() is not None), "the program still runs after its window closed")
    check(not draft.exists(), "the draft stays after the text was copied and the window closed")


def installer_test(args, work):
    setup = package(args, "setup.exe")
    session = Session(args, work, work / "prefix")
    try:
        session.boot()
        # Started as a person starts it: its first page shows the program's licence.
        shown = session.start(setup, cwd=work)
        session.wine(args.input, "window", "hex:" + code_points("Установка Mirtal*"),
                     "text", code_points("Mirtal распространяется на условиях GNU GPL"),
                     "text", code_points("GNU GENERAL PUBLIC LICENSE"), "text", code_points("Version 3, 29 June 2007"))
        shown.kill()
        shown.wait()
        session.wine(setup, "/S")
        drive_c = work / "prefix" / "drive_c"
        installed = drive_c / "Program Files" / "Mirtal"
        for name in PROGRAM_FILES + ("uninstall.exe",):
            check((installed / name).exists(), f"the installer did not put {name} into {installed}")
        check_licences(installed)

        key = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirtal"
        entry = session.wine("reg", "query", key)
        for expected in ("DisplayName", r"C:\Program Files\Mirtal\uninstall.exe", "DisplayIcon", "1.2.0.0"):
            check(expected in entry, f"the uninstall entry lacks {expected}:\n{entry}")

        shortcuts = glob.glob(str(drive_c / "users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Mirtal.lnk"))
        check(len(shortcuts) == 1, f"Start-menu shortcuts: {shortcuts}")
        documents = [Path(p).resolve() for p in glob.glob(str(drive_c / "users/*/Documents"))
                     if not p.startswith(str(drive_c / "users/Public"))]
        check(len(documents) == 1, f"the user's Documents: {documents}")
        documents = documents[0]
        starter = starter_base(args)
        check(not (documents / "bd.txt").exists(), "the installer put a bd.txt into the user's Documents")
        check(not (installed / "bd.txt").exists(), "the installer put a bd.txt into Program Files")
        check(read_bytes(installed / "starter-base.txt") == starter, "the installed starter-base.txt is not the build's")

        # Started as from the Start menu: the shortcut says where it works.
        session.wine("start", "/unix", shortcuts[0])
        session.input("pause", "500")
        session.screenshot("wine_installer_test_start.png")
        check(wait_until(lambda: read_bytes(documents / "info.txt") == cp1251(INFO_LINE), 10),
              f"info.txt not written in the user's Documents ({documents}): the shortcut's working folder")
        offers_starter_words(session)
        session.input("chord", f"{VK_MENU:x},{VK_F4:x}", "gone")
        # Windows keeps a running program's files: the uninstaller comes after it ended.
        check(wait_until(lambda: not running(r"Program Files\Mirtal\mirtal.exe")),
              "the program still runs after its window closed")
        check(read_bytes(documents / "bd.txt") == starter, "the program did not copy the starter base into Documents")

        # The user's own words, then an upgrade (the installer run again): they stay.
        users_base = cp1251("здравствуйте\r\nмойслово\r\n")
        (documents / "bd.txt").write_bytes(users_base)
        session.wine(setup, "/S")
        check(read_bytes(documents / "bd.txt") == users_base, "installing again replaced the user's bd.txt")

        # The uninstaller copies itself away and returns at once: wait for its work.
        session.wine(installed / "uninstall.exe", "/S")
        check(wait_until(lambda: not installed.exists(), 60), f"left after the uninstall: {list(installed.rglob('*'))}")
        check(wait_until(lambda: not Path(shortcuts[0]).exists(), 10), "the shortcut stays after the uninstall")
        after = session.wine("reg", "query", key, check_status=False)
        check("uninstall.exe" not in after, f"the uninstall entry stays:\n{after}")
        check(read_bytes(documents / "bd.txt") == users_base, "the uninstaller changed or removed the user's bd.txt")
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["window", "installer"])
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--input", type=Path, required=True, help="wine_input.exe")
    parser.add_argument("--wine", default="wine")
    args = parser.parse_args()
    for tool in ("Xvfb", "xclip", "import", "convert", "wineserver", args.wine):
        check(shutil.which(tool), f"{tool} is not installed (scripts/windows/deps.sh installs it)")
    work = Path(tempfile.mkdtemp(prefix=f"wine-{args.kind}-", dir=args.build))
    try:
        {"window": window_test, "installer": installer_test}[args.kind](args, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{args.kind}: passed")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
