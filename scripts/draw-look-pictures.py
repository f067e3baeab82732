#!/usr/bin/env python3
"""Draws the simple pictures of the default theme "ZTV Blue" and of the image
data module with ImageMagick, scrambles the theme's .pngx pictures and packs
the theme's progress-cell animation.

    scripts/draw-look-pictures.py <build folder>

The build folder must hold zentrovo_pngx_tool (src/) and
zentrovo_package_tool (src/app/). The pictures are written into the source
tree: src/app/packages/Themes/ZTV Blue/ and src/ui/look/pictures/.
"""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
THEME = os.path.join(ROOT, "src", "app", "packages", "Themes", "ZTV Blue")
MODULE = os.path.join(ROOT, "src", "ui", "look", "pictures")
FONT = "DejaVu-Sans-Bold"

BLUE = "#1F5FA8"
LIGHT = "#DCE8F6"
DARK = "#143E6E"
GREY = "#9AA3AD"
ORANGE = "#E88A1A"
GREEN = "#2E9E4F"
RED = "#C8322C"
PURPLE = "#7B4BB0"
WHITE = "#FFFFFF"


def magick(args, out):
    path = out.split(":", 1)[1] if out.startswith(("BMP3:", "PNG32:")) else out
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # No time stamps: drawing again gives the same bytes.
    subprocess.run(["convert"] + args + ["-strip", "-define", "png:exclude-chunks=date,time", out], check=True)


def text_args(text, colour, size, gravity="center", dx=0, dy=0):
    if not text:
        return []
    return ["-font", FONT, "-stroke", "none", "-fill", colour, "-pointsize", str(size), "-gravity", gravity,
            "-annotate", "+%d+%d" % (dx, dy), text]


def badge(w, h, fill, text="", fg=WHITE, shape="circle", size=None, out=None, back="none"):
    """A disc or rounded box with a short text: most icons are this."""
    size = size or max(6, int(min(w, h) * 0.55))
    if shape == "circle":
        r = min(w, h) / 2 - 1
        draw = "circle %d,%d %d,%d" % (w // 2, h // 2, w // 2, h // 2 - r)
    else:
        draw = "roundrectangle 1,1 %d,%d %d,%d" % (w - 2, h - 2, max(1, w // 6), max(1, h // 6))
    magick(["-size", "%dx%d" % (w, h), "xc:" + back, "-fill", fill, "-stroke", "none", "-draw", draw]
           + text_args(text, fg, size), out)


def strip(w, h, pictures, out):
    """Pictures side by side, one list in one file."""
    with tempfile.TemporaryDirectory() as tmp:
        files = []
        for i, (fill, text, shape) in enumerate(pictures):
            f = os.path.join(tmp, "%03d.png" % i)
            if fill is None:
                magick(["-size", "%dx%d" % (w, h), "xc:none"], f)
            else:
                badge(w, h, fill, text, shape=shape, out=f)
            files.append(f)
        magick(files + ["+append"], out)


def banner(w, h, fill, text, out, fg=WHITE, size=None, fmt=""):
    magick(["-size", "%dx%d" % (w, h), "gradient:%s-%s" % (fill, DARK)]
           + text_args(text, fg, size or max(8, h // 3)), fmt + out)


def chevron(w, h, colour, down, out):
    pts = "4,3 10,7 4,11" if not down else "3,4 7,10 11,4"
    magick(["-size", "%dx%d" % (w, h), "xc:none", "-fill", "none", "-stroke", colour, "-strokewidth", "2",
            "-draw", "polyline " + pts], out)


def theme_pictures(tools):
    t = lambda *p: os.path.join(THEME, *p)
    if os.path.isdir(os.path.join(THEME, "Common")):
        shutil.rmtree(os.path.join(THEME, "Common"))
    if os.path.isdir(os.path.join(THEME, "Scan")):
        shutil.rmtree(os.path.join(THEME, "Scan"))
    with tempfile.TemporaryDirectory() as tmp:
        ribbon = os.path.join(tmp, "Ribbon.png")
        banner(900, 64, BLUE, "Zentrovo", ribbon, size=30)
        os.makedirs(t("Common", "Ribbon"))
        subprocess.run([tools["pngx"], ribbon, t("Common", "Ribbon", "Ribbon.pngx")], check=True)
    banner(620, 380, "#2A6FBF", "", t("Common", "imFond.png"))
    banner(620, 380, "#8E99A6", "", t("Common", "imFondGrey.png"))
    badge(24, 24, BLUE, "\u2713", out=t("Common", "ModeChecked.png"))
    magick(["-size", "24x24", "xc:none", "-fill", "none", "-stroke", GREY, "-strokewidth", "2",
            "-draw", "circle 12,12 12,2"], t("Common", "ModeUnchecked.png"))
    # Behind the configuration tabs, whose controls are drawn over it: light
    # and without text, so nothing on the pages is crossed.
    magick(["-size", "480x600", "gradient:#F7F9FC-#E4EAF2"], t("Common", "imScanConfig.png"))
    for name, fill in (("0-Disabled", GREY), ("1-RollOver", "#2F7BD0"), ("2-Default", BLUE), ("3-Down", DARK)):
        badge(140, 47, fill, "Start", shape="box", size=18, out=t("Common", "Start", name + ".png"))
    checks = [("", LIGHT), ("\u2713", BLUE), ("\u25A0", BLUE), ("1", BLUE), ("+", BLUE),
              ("", "#C9D3DE"), ("\u2713", GREY), ("\u25A0", GREY), ("1", GREY), ("+", GREY)]
    for i, (text, fill) in enumerate(checks):
        magick(["-size", "15x15", "xc:none", "-fill", fill, "-stroke", DARK, "-draw", "rectangle 1,1 13,13"]
               + text_args(text, WHITE, 10), t("Common", "TreeExCheckBox", "%d.png" % i))
    banner(180, 300, DARK, "", t("Scan", "imLeft", "imLeft.png"))
    banner(300, 66, BLUE, "", t("Scan", "Progress", "0-Normal.png"))
    # The sheets' figures are written over these: a light wash with no word.
    for name in ("imStatsFiles", "imStatsFolders"):
        magick(["-size", "200x248", "gradient:%s-#FFFFFF" % LIGHT], t("Scan", "Stats", "Sheets", name + ".png"))
    for name, fill in (("0-imFiles", BLUE), ("1-imHisto", GREEN), ("2-imHisto", ORANGE), ("3-imFolders", PURPLE)):
        magick(["-size", "9x8", "xc:none", "-fill", fill, "-draw", "rectangle 0,1 8,7"],
               t("Scan", "Stats", "ilTabs", name + ".png"))
    for name, fill in (("0-Default", "#C9D9EC"), ("1-Selected", BLUE), ("2-Rollover", "#8FB4E0")):
        magick(["-size", "200x40", "xc:none", "-fill", fill, "-draw", "roundrectangle 0,2 199,45 8,8"],
               t("Scan", "ilTab", name + ".png"))
    for name, fill in (("0-Default", GREY), ("1-Rollover", RED), ("2-Down", "#8E1F1B")):
        badge(18, 18, fill, "\u00D7", size=14, out=t("Scan", "ilTabClose", name + ".png"))
    # The pictures of tabs, kinds, counts and filters are the desktop's icons
    # (src/ui/look/DesktopPictures.cpp): the theme brings none of them.
    glyphs = (("PauseStop", "Pause", "\u2016"), ("PauseStop", "Stop", "\u25A0"))
    for folder, name, text in glyphs:
        badge(20, 20, BLUE, text, shape="box", size=12, back=LIGHT,
              out="BMP3:" + t("Scan", folder, name + ".bmp"))
    # The searching animation: twelve frames of a turning arc, packed.
    with tempfile.TemporaryDirectory() as tmp:
        anim = os.path.join(tmp, "stage", "Anim")
        os.makedirs(anim)
        for i in range(12):
            start = i * 30
            magick(["-size", "66x66", "xc:none", "-fill", "none", "-stroke", "#C9D9EC", "-strokewidth", "6",
                    "-draw", "circle 33,33 33,9", "-stroke", BLUE, "-draw",
                    "arc 9,9 57,57 %d,%d" % (start, start + 100)], os.path.join(anim, "%03d.png" % i))
        archive = os.path.join(tmp, "ProgressCell.7z")
        subprocess.run(["7zz", "a", "-t7z", "-bd", "-bso0", "-p" + tools["password"], "-mhe=on", archive, "."],
                       cwd=os.path.join(tmp, "stage"), check=True)
        os.makedirs(t("Scan", "ProgressCell"), exist_ok=True)
        subprocess.run([tools["package"], "xor", archive, t("Scan", "ProgressCell", "ProgressCell.lib")], check=True)


def module_pictures():
    if os.path.isdir(MODULE):
        shutil.rmtree(MODULE)
    m = lambda name: os.path.join(MODULE, name)
    banner(615, 100, BLUE, "Zentrovo", m("ZTV0.png"), size=44)
    for i, (fill, mark) in enumerate(((GREEN, "\u2713  bits agree"), (ORANGE, "\u2713  bits differ"))):
        magick(["-size", "380x150", "xc:" + LIGHT, "-fill", WHITE, "-stroke", DARK,
                "-draw", "rectangle 20,20 170,70", "-draw", "rectangle 210,20 360,70"]
               + text_args("0110 1011", DARK, 16, "northwest", 40, 35)
               + text_args("0110 1011" if i == 0 else "0110 0011", DARK, 16, "northwest", 230, 35)
               + text_args(mark, fill, 22, "south", 0, 25), m("%d-imCritFileX.png" % i))
    hint = [(None, "", "circle"), (BLUE, "\u25C9", "circle"), (GREY, "\u25C9", "circle"), (BLUE, "\u25A3", "box"),
            (GREY, "\u25A3", "box"), (BLUE, "\u221E", "circle")]
    hint += [(DARK, str(d), "box") for d in range(1, 9)] + [(DARK, "9+", "box")]
    hint += [(ORANGE, "Z", "box"), (GREY, "Z", "box")]
    # Only the hard-link digits (6 to 14) are used: the other state icons,
    # the menus', the folder tree's and the clouds' are the desktop's.
    strip(16, 16, hint, m("ilCellHint.png"))
    with tempfile.TemporaryDirectory() as tmp:
        files = []
        for i, (colour, down) in enumerate(((GREY, False), (BLUE, False), (GREY, True), (BLUE, True))):
            f = os.path.join(tmp, "%d.png" % i)
            chevron(15, 15, colour, down, f)
            files.append(f)
        magick(files + ["+append"], m("ilTreeExArrow.png"))
    strip(21, 21, [(PURPLE, "\u2665", "circle")], m("ilDependencies.png"))
    tip_pictures(m)


def tip_pictures(m):
    """The tips window's thirteen pictures and icon, and the hint's halftone."""
    # By the index the callers pass: first search, duplicates, display, (3),
    # result tab, moving photos, criteria, file contents, (8), single-file
    # groups, sub-folders, libraries, clouds.
    marks = [(BLUE, "1"), (GREEN, "\u2713"), (PURPLE, "+"), (None, ""), (ORANGE, "\u2630"),
             (GREEN, "\u21C4"), (BLUE, "\u2699"), (DARK, "01"), (None, ""), (PURPLE, "\u25A3"),
             (ORANGE, "\u25B8"), (PURPLE, "\u2665"), (BLUE, "\u2601")]
    with tempfile.TemporaryDirectory() as tmp:
        files = []
        for i, (fill, text) in enumerate(marks):
            f = os.path.join(tmp, "%02d.png" % i)
            if fill is None:
                magick(["-size", "210x210", "xc:none"], f)
            else:
                magick(["-size", "210x210", "xc:none", "-fill", LIGHT, "-stroke", fill, "-strokewidth", "6",
                        "-draw", "roundrectangle 8,8 201,201 28,28", "-fill", fill, "-stroke", "none",
                        "-draw", "circle 105,105 105,40"] + text_args(text, WHITE, 64), f)
            files.append(f)
        magick(files + ["+append"], m("ilTip.png"))
    badge(47, 47, ORANGE, "?", out=m("imIconTip.png"))
    # Grey dots on a transparent ground: the theme's colour shows through.
    with tempfile.TemporaryDirectory() as tmp:
        dot = os.path.join(tmp, "dot.png")
        magick(["-size", "5x5", "xc:none", "-fill", "#80808050", "-draw", "circle 2,2 2,3"], "PNG32:" + dot)
        # With its alpha kept: a grey picture would be written without it.
        magick(["-size", "400x400", "xc:none", "-tile", dot, "-draw", "color 0,0 reset"],
               "PNG32:" + m("HintHalftone.png"))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    keys = open(os.path.join(ROOT, "src", "app", "LibSpecKeys.h")).read()
    password = keys.split('kPackagePassword[] = "')[1].split('"')[0]
    tools = {"pngx": os.path.join(build, "src", "zentrovo_pngx_tool"),
             "package": os.path.join(build, "src", "app", "zentrovo_package_tool"), "password": password}
    theme_pictures(tools)
    module_pictures()


if __name__ == "__main__":
    main()
