"""The quillex module against a real second process on a private session bus: every value kind
both ways through a test server's Echo, and the host program driven as a script would."""

import asyncio
import os
import pydoc
import subprocess
import sys
import tempfile
import time
import unittest

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import quillex  # noqa: E402

PEER = os.environ["QX_REMOTE_PEER"]
HOST = os.environ["QUILLEX_PROGRAM"]
SAMPLES = os.environ["QUILLEX_SAMPLES"]
EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")


def start(args, name):
    process = subprocess.Popen(args, stdout=subprocess.PIPE)
    bus = dbus.SessionBus()
    deadline = time.monotonic() + 60
    while not bus.name_has_owner(name):
        if process.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError("%s did not come up" % args[0])
        time.sleep(0.05)
    return process


def stop(process):
    process.kill()
    process.wait()


class Values(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = start([PEER, "server", "Quillex.PythonTest"], "Quillex.PythonTest")
        cls.root = quillex.attach("Quillex.PythonTest")

    @classmethod
    def tearDownClass(cls):
        stop(cls.server)

    def test_every_kind_comes_back_as_it_went(self):
        child = self.root.Child
        cases = [
            None,
            quillex.NULL,
            quillex.MISSING,
            quillex.I2(-32768),
            2147483647,
            -0.5,
            "Gr\u00fc\u00dfe \U0001F600",
            "a\0b\ud800",  # what a D-Bus string cannot carry crosses as code units
            True,
            False,
            child,
            [],
            [1, "two", [quillex.I2(3), None]],
            quillex.Array([(-1, 2), (5, 3)], list(range(6))),
            quillex.Array([(1, 2)], ["a", child]),
        ]
        for value in cases:
            with self.subTest(value=value):
                back = self.root.Echo(value)
                self.assertEqual(back, value)
                self.assertIs(type(back), type(value))

    def test_a_16_bit_value_stays_16_bit_and_an_int_is_32_bit(self):
        self.assertIsInstance(self.root.Echo(quillex.I2(7)), dbus.Int16)
        self.assertNotIsInstance(self.root.Echo(7), dbus.Int16)
        self.assertIsInstance(self.root.Echo(dbus.Int16(7)), dbus.Int16)

    def test_lower_bounds_and_two_dimensions_survive(self):
        filled = self.root.call("Fill", None)
        self.assertEqual(filled[0], True)
        array = filled[1]
        self.assertEqual(array.bounds, [(1, 2), (0, 2)])
        self.assertEqual(array[1, 0], quillex.I2(10))
        self.assertEqual(array[2, 1], self.root.Child)

    def test_by_reference_results_come_back_as_a_tuple(self):
        self.assertEqual(self.root.Swap("left", quillex.I2(7)), (None, 7, "left"))
        self.assertEqual(self.root.Echo("unchanged"), "unchanged")

    def test_errors_carry_number_description_and_source(self):
        cases = [
            (lambda: self.root.Raise(1004, "Drawing is locked", "Quillex"), 1004,
             "Drawing is locked", "Quillex"),
            (lambda: self.root.call("NoSuchMember"), 438, "Root.NoSuchMember", ""),
            (lambda: self.root.Echo(1, 2), 450, "Root.Echo", ""),
            (lambda: self.root.Echo(2 ** 31), 6, "Overflow", ""),
        ]
        for call, number, text, source in cases:
            with self.subTest(number=number):
                with self.assertRaises(quillex.Error) as caught:
                    call()
                self.assertEqual(caught.exception.number, number)
                self.assertIn(text, caught.exception.description)
                self.assertEqual(caught.exception.source, source)

    def test_properties_are_attributes(self):
        made = self.root.Make("made")
        self.assertEqual(made.Name, "made")
        made.Name = "renamed"
        self.assertEqual(made.name, "renamed")
        with self.assertRaises(AttributeError):
            made.NoSuch


class Host(unittest.TestCase):
    def setUp(self):
        self.host = start([HOST, "--headless", os.path.join(SAMPLES, "model.qxd")],
                          quillex.BUS_NAME)
        self.app = quillex.attach()

    def tearDown(self):
        stop(self.host)

    def test_a_script_draws_and_reads_back(self):
        graphics = self.app.ActiveDrawing.Graphics
        before = len(graphics)
        line = graphics.AddLineSingle(0, 0, 0, 10, 10, 0)
        self.assertEqual(len(graphics), before + 1)
        again = self.app.ActiveDrawing.Graphics.Item(before)
        self.assertEqual(again, line)
        self.assertEqual(again.path, "/Quillex/Application/Drawing/1/Graphic/%d" % line.ID)
        self.assertEqual([(v.X, v.Y) for v in line.Vertices], [(0.0, 0.0), (10.0, 10.0)])
        line.Selected = True
        self.assertIs(line.Selected, True)

    def test_layers_and_a_graphics_layer_and_colour(self):
        drawing = self.app.ActiveDrawing
        walls = drawing.Layers.Add("Walls")
        walls.Color = 3
        self.assertEqual(walls.path, "/Quillex/Application/Drawing/1/Layer/1")
        self.assertEqual([layer.Name for layer in drawing.Layers], ["0", "Walls"])
        line = drawing.Graphics.AddLineSingle(0, 0, 0, 1, 1, 0)
        line.Layer = "WALLS"
        line.Color = 1
        self.assertEqual((line.Layer, line.Color, line.TrueColor), ("Walls", 1, -1))
        self.assertEqual(drawing.Layers.Item("walls").Color, 3)
        with self.assertRaises(quillex.Error) as caught:
            line.Layer = "Nope"
        self.assertIn("no layer is named", caught.exception.description)

    def test_a_drawing_says_what_it_could_not_take(self):
        self.assertEqual(self.app.ActiveDrawing.Warning, "")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "hostile.qxd")
            with open(path, "w") as f:
                f.write('{"format":"quillex-drawing","version":"1.0",'
                        '"counts":{"graphics":1,"vertices":1},"properties":[],'
                        '"graphics":[{"id":9,"type":"GRAPHIC","regen":"Quillex.Application",'
                        '"vertices":[[2,2,0]]}],"blocks":[]}')
            drawing = self.app.Drawings.Open(path)
        self.assertIn('graphic 9: "Quillex.Application" is registered as the class Application',
                      drawing.Warning)

    def test_the_tutorial_exports_every_drawing_to_pdf(self):
        self.app.ActiveDrawing.Close()  # the sample's PDF would go among the sources
        with tempfile.TemporaryDirectory() as folder:
            for name in ("first.qxd", "second.dxf"):
                drawing = self.app.Drawings.Add()
                drawing.Graphics.AddLineSingle(0, 0, 0, 40, 30, 0)
                drawing.SaveAs(os.path.join(folder, name))
            for drawing in self.app.Drawings:
                name = drawing.FullName or os.path.join(os.getcwd(), drawing.Title)
                drawing.Export(os.path.splitext(name)[0] + ".pdf", 842)
            for name in ("first.pdf", "second.pdf"):
                info = subprocess.run(["pdfinfo", os.path.join(folder, name)],
                                      capture_output=True, text=True)
                self.assertEqual(info.returncode, 0, info.stderr)
                self.assertRegex(info.stdout, r"Page size:\s+842 x \d+ pts")
            # The drawings keep their own files.
            self.assertEqual([d.Title for d in self.app.Drawings], ["first.qxd", "second.dxf"])
            with self.assertRaises(quillex.Error) as caught:
                self.app.ActiveDrawing.Export(os.path.join(folder, "plan.txt"))
            self.assertIn("is no .pdf, .png or .svg file name", caught.exception.description)

    def test_a_deleted_graphic_answers_that_it_is_gone(self):
        line = self.app.ActiveDrawing.Graphics.AddLineSingle(0, 0, 0, 1, 1, 0)
        line.call("Delete")
        with self.assertRaises(quillex.Error) as caught:
            line.ID
        self.assertEqual(caught.exception.number, 1001)
        self.assertIn("deleted", caught.exception.description)

    def test_members_are_found_by_dir_and_described_by_help(self):
        graphics = self.app.ActiveDrawing.Graphics
        self.assertTrue({"Count", "Item", "AddLineSingle", "call"} <= set(dir(graphics)))
        text = pydoc.render_doc(graphics, renderer=pydoc.plaintext)
        self.assertIn("Count: i, read-only", text)
        self.assertIn("AddLineSingle(d arg1, d arg2, d arg3, d arg4, d arg5, d arg6)", text)
        self.assertIsInstance(graphics, quillex.Object)

    def test_errors_are_classes_with_their_numbers(self):
        line = self.app.ActiveDrawing.Graphics.AddLineSingle(0, 0, 0, 1, 1, 0)
        line.call("Delete")
        with self.assertRaises(quillex.EntityGone) as caught:
            line.ID
        self.assertEqual((caught.exception.number, quillex.EntityGone.NUMBER), (1001, 1001))
        with self.assertRaises(quillex.MemberNotFound) as caught:
            self.app.call("NoSuch")
        self.assertEqual(quillex.MemberNotFound.NUMBER, 438)
        self.assertIsInstance(caught.exception, quillex.Error)

    def test_a_held_object_is_released_when_its_block_ends(self):
        vertex = self.app.ActiveDrawing.Graphics.Item(0).Vertices.Item(0)
        with vertex.Clone() as free:
            self.assertEqual(free.X, vertex.X)
        with self.assertRaises(quillex.ObjectNotSet):
            free.X

    def test_changes_reach_callbacks_in_a_glib_loop(self):
        drawing = self.app.ActiveDrawing
        revisions, added, removed, counts = [], [], [], []
        drawing.on_changed(lambda d, revision: revisions.append(revision))
        self.app.on_added(added.append)
        self.app.on_removed(removed.append)
        drawing.Graphics.on_properties_changed(lambda g, changed: counts.append(changed["Count"]))
        line = drawing.Graphics.AddLineSingle(0, 0, 0, 3, 4, 0)
        self.assertTrue(quillex.run_until(lambda: revisions and counts))
        self.assertEqual(added, [line])
        line.Delete()
        self.assertTrue(quillex.run_until(lambda: len(revisions) == 2 and removed))
        self.assertEqual(removed, [line.path])
        self.assertEqual(counts, [6, 5])
        self.assertLess(revisions[0], revisions[1])
        layer = drawing.Layers.Add("Walls")
        self.assertTrue(quillex.run_until(lambda: len(added) == 2))
        self.assertEqual((added[1], added[1].Name), (layer, "Walls"))

    def test_changes_can_be_awaited(self):
        drawing = self.app.ActiveDrawing

        async def first_change():
            changes = drawing.changes()
            waiting = asyncio.ensure_future(changes.__anext__())
            await asyncio.sleep(0.1)  # the match is in place before the edit
            drawing.Graphics.AddLineSingle(0, 0, 0, 1, 1, 0)
            revision = await asyncio.wait_for(waiting, 10)
            await changes.aclose()
            return revision

        self.assertGreater(asyncio.run(first_change()), 0)

    def test_the_examples_run(self):
        env = dict(os.environ, PYTHONPATH=os.path.join(os.path.dirname(__file__), ".."))
        made = subprocess.run([sys.executable, os.path.join(EXAMPLES, "star_block.py"), "Star"],
                              env=env, capture_output=True, text=True)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertEqual([b.Name for b in self.app.ActiveDrawing.Blocks], ["Star"])
        again = subprocess.run([sys.executable, os.path.join(EXAMPLES, "star_block.py"), "Star"],
                               env=env, capture_output=True, text=True)
        self.assertIn("Block with that name already exists", again.stderr)
        listed = subprocess.run([sys.executable, os.path.join(EXAMPLES, "list_graphics.py")],
                                env=env, capture_output=True, text=True)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn("model.qxd", listed.stdout)


if __name__ == "__main__":
    unittest.main()
