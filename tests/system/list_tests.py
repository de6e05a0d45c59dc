"""Prints the test ids (CLASS.METHOD) of the system-test files given, one per line, as unittest's
loader finds them: inherited methods count, classes that are not test cases do not.

Usage: list_tests.py BUILD_FOLDER test_a.py [test_b.py ...]; each line is FILE CLASS.METHOD."""
import importlib.machinery
import types
import sys
import unittest
from pathlib import Path


def test_ids(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from test_ids(item)
        else:
            yield item.id().split(".", 1)[1]


def main(argv):
    build, scripts = argv[1], argv[2:]
    sys.path.insert(0, str(Path(__file__).resolve().parent))
    for script in scripts:
        # The files take the build folder off the command line when they are loaded.
        sys.argv = [script, build]
        loader = importlib.machinery.SourceFileLoader(Path(script).stem, script)
        module = types.ModuleType(loader.name)
        module.__file__ = script
        loader.exec_module(module)
        for test_id in test_ids(unittest.defaultTestLoader.loadTestsFromModule(module)):
            print(script, test_id)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
