"""The Python wheel as a tkinter user has it: installed into a fresh venv,
then loaded into a real Tk on the display ci/test-wheel gives.  Pixels are
held against Pillow's reading of the same files.  Prints "N passed, N
failed" last; exits 1 when any failed.

Environment: PIXOLT_CARD, the test card (4 channels, run-length);
PIXOLT_OTHER_COPY, a folder holding another build of both packages;
PIXOLT_TCLSH9, a Tcl 9 tclsh (optional)."""

import base64
import io
import os
import shutil
import subprocess
import sys
import tempfile
import tkinter
import unittest

from PIL import Image

import pixolt_sgi

CARD = os.path.abspath(os.environ["PIXOLT_CARD"])


def pillow_rgba(source):
    """Pillow's reading of an SGI file or of its bytes, as RGBA bytes."""
    with Image.open(io.BytesIO(source) if isinstance(source, bytes) else source) as image:
        return image.convert("RGBA").tobytes(), image.size


def photo_rgba(photo):
    """A photo's exact pixels, alpha included: Tk's PNG keeps all four channels."""
    png = photo.tk.call(photo, "data", "-format", "png")
    if isinstance(png, str):
        png = base64.b64decode(png)
    return pillow_rgba(png)


def loaded_files(tk, prefix):
    return [str(tk.splitlist(entry)[0]) for entry in tk.splitlist(tk.call("info", "loaded", ""))
            if str(tk.splitlist(entry)[1]) == prefix]


def in_wheel(path):
    return os.path.abspath(path).startswith(os.path.abspath(pixolt_sgi.tcl_dir()) + os.sep)


class Loaded(unittest.TestCase):
    """One Tk with the package loaded, as an application has it."""

    @classmethod
    def setUpClass(cls):
        cls.root = tkinter.Tk()
        cls.root.withdraw()
        cls.version = pixolt_sgi.load(cls.root)
        cls.folder = tempfile.mkdtemp()

    @classmethod
    def tearDownClass(cls):
        cls.root.destroy()
        shutil.rmtree(cls.folder)

    def test_load_gives_the_version_and_loads_the_wheels_own_files(self):
        self.assertEqual(self.version, pixolt_sgi.__version__)
        self.assertEqual(str(self.root.tk.call("package", "present", "pixolt::sgi")), pixolt_sgi.__version__)
        for prefix in ("Pixoltsgi", "Pixoltbase"):
            files = loaded_files(self.root.tk, prefix)
            self.assertEqual(len(files), 1, prefix)
            self.assertTrue(in_wheel(files[0]), files[0])

    def test_a_second_load_is_harmless(self):
        self.assertEqual(pixolt_sgi.load(self.root), self.version)
        self.assertEqual(len(loaded_files(self.root.tk, "Pixoltsgi")), 1)

    def test_the_card_reads_as_pillow_reads_it(self):
        photo = tkinter.PhotoImage(master=self.root, file=CARD)
        self.assertEqual((photo.width(), photo.height()), (256, 192))
        self.assertEqual(photo_rgba(photo), pillow_rgba(CARD))

    def test_raw_bytes_and_base64_as_data(self):
        with open(CARD, "rb") as f:
            raw = f.read()
        for data in (raw, base64.b64encode(raw).decode("ascii")):
            photo = tkinter.PhotoImage(master=self.root, data=data)
            self.assertEqual(photo_rgba(photo), pillow_rgba(CARD))

    def test_written_as_a_file_and_as_data_pillow_reads_the_card(self):
        photo = tkinter.PhotoImage(master=self.root, file=CARD)
        path = os.path.join(self.folder, "copy.sgi")
        photo.write(path, format="sgi")
        self.assertEqual(pillow_rgba(path), pillow_rgba(CARD))
        verbatim = os.path.join(self.folder, "copy.rgb")
        photo.write(verbatim, format="sgi -compression none -matte 0")
        with Image.open(verbatim) as image:
            self.assertEqual(image.mode, "RGB")
        # data -format sgi gives base64 text.
        text = photo.tk.call(photo, "data", "-format", "sgi")
        self.assertEqual(pillow_rgba(base64.b64decode(str(text))), pillow_rgba(CARD))

    def test_a_damaged_file_raises_tclerror_with_the_formats_message(self):
        with open(CARD, "rb") as f:
            card = bytearray(f.read())
        # Row 0 of channel 0 never written: its length -1 in the table.
        entries = 192 * 4
        at = 512 + 4 * entries
        card[at:at + 4] = b"\xff\xff\xff\xff"
        path = os.path.join(self.folder, "damaged.rgba")
        with open(path, "wb") as f:
            f.write(card)
        with self.assertRaises(tkinter.TclError) as raised:
            tkinter.PhotoImage(master=self.root, file=path)
        self.assertEqual(str(raised.exception),
                         'couldn\'t read sgi image "%s": row 0 of channel 0 is damaged (it was never written)' % path)
        # A list: tkinter gives it as a tuple.
        code = self.root.tk.splitlist(self.root.tk.call("set", "::errorCode"))
        self.assertEqual(tuple(str(word) for word in code), ("PIXOLT", "SGI", "DAMAGED"))


class OtherCopies(unittest.TestCase):
    """Copies of the packages where Tcl looks: never what loads."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        decoy = os.path.join(self.folder, "decoy", "pixoltbase")
        os.makedirs(decoy)
        with open(os.path.join(decoy, "pkgIndex.tcl"), "w") as f:
            f.write("package ifneeded pixolt::base %s {set ::decoyLoaded 1; package provide pixolt::base %s}\n"
                    % (pixolt_sgi.__version__, pixolt_sgi.__version__))
        self.saved = os.environ.get("TCLLIBPATH")
        os.environ["TCLLIBPATH"] = "{%s}" % os.path.join(self.folder, "decoy")

    def tearDown(self):
        if self.saved is None:
            del os.environ["TCLLIBPATH"]
        else:
            os.environ["TCLLIBPATH"] = self.saved
        shutil.rmtree(self.folder)

    def test_a_decoy_on_tcllibpath_and_another_build_on_auto_path_are_not_loaded(self):
        root = tkinter.Tk()
        try:
            root.withdraw()
            root.tk.call("lappend", "auto_path", os.environ["PIXOLT_OTHER_COPY"])
            # Tk's start may have scanned the path: every index is known.
            root.tk.call("catch", "package require pixolt::none")
            self.assertEqual(pixolt_sgi.load(root), pixolt_sgi.__version__)
            self.assertEqual(str(root.tk.call("info", "exists", "::decoyLoaded")), "0")
            for prefix in ("Pixoltsgi", "Pixoltbase"):
                files = loaded_files(root.tk, prefix)
                self.assertTrue(files and in_wheel(files[0]), (prefix, files))
            photo = tkinter.PhotoImage(master=root, file=CARD)
            self.assertEqual(photo.width(), 256)
        finally:
            root.destroy()

    def test_a_tcl_the_wheel_has_no_build_for_is_a_runtimeerror_naming_it(self):
        library = os.path.join(pixolt_sgi.tcl_dir(), "pixoltsgi" + pixolt_sgi.__version__,
                               "libpixoltsgi%s.so" % pixolt_sgi.__version__)
        if sys.platform != "linux" or not os.path.exists(library):
            self.skipTest("a Linux wheel's Tcl 8.6 build")
        hidden = library + ".away"
        os.rename(library, hidden)
        root = tkinter.Tk()
        try:
            root.withdraw()
            with self.assertRaises(RuntimeError) as raised:
                pixolt_sgi.load(root)
            patchlevel = str(root.tk.call("info", "patchlevel"))
            self.assertIn("no build for Tcl %s" % patchlevel, str(raised.exception))
            self.assertIn(library, str(raised.exception))
        finally:
            os.rename(hidden, library)
            root.destroy()


class Threads(unittest.TestCase):
    def test_a_tk_of_another_thread_loads_the_format_for_itself(self):
        import threading

        said = {}

        def run():
            root = tkinter.Tk()
            try:
                root.withdraw()
                said["version"] = pixolt_sgi.load(root)
                said["width"] = tkinter.PhotoImage(master=root, file=CARD).width()
            except Exception as e:  # the thread's failure is the test's
                said["error"] = repr(e)
            finally:
                root.destroy()

        thread = threading.Thread(target=run)
        thread.start()
        thread.join(60)
        self.assertEqual(said, {"version": pixolt_sgi.__version__, "width": 256})


class Tcl9(unittest.TestCase):
    def test_tcl9s_tclsh_loads_the_tcl9_build_from_tcl_dir(self):
        tclsh = os.environ.get("PIXOLT_TCLSH9")
        if not tclsh:
            self.skipTest("no Tcl 9 tclsh (PIXOLT_TCLSH9)")
        script = """
            set auto_path [linsert $auto_path 0 {%s}]
            package require Tk
            wm withdraw .
            puts [package require pixolt::sgi]
            set img [image create photo -file {%s}]
            puts "[image width $img] x [image height $img]"
            puts [lindex [lsearch -inline -index 1 [info loaded] Pixoltsgi] 0]
            exit
        """ % (pixolt_sgi.tcl_dir(), CARD)
        out = subprocess.run([tclsh], input=script, capture_output=True, text=True, check=True).stdout.split("\n")
        self.assertEqual(out[0:2], [pixolt_sgi.__version__, "256 x 192"])
        self.assertTrue(in_wheel(out[2]) and os.path.basename(out[2]).startswith("libtcl9"), out[2])


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print("%d passed, %d failed" % (result.testsRun - failed - len(result.skipped), failed))
    sys.exit(1 if failed else 0)
