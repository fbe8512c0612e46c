"""The wheel's tag: it carries compiled libraries for one platform, which
ci/make-wheel names in PIXOLT_WHEEL_TAG (py3-none-manylinux_2_17_x86_64...,
py3-none-win_amd64); they are loaded by Tcl, not imported, so any Python 3
takes them."""
import os

from hatchling.builders.hooks.plugin.interface import BuildHookInterface


class CustomBuildHook(BuildHookInterface):
    def initialize(self, version, build_data):
        tag = os.environ.get("PIXOLT_WHEEL_TAG")
        if not tag:
            raise RuntimeError("PIXOLT_WHEEL_TAG names the platform tag: build the wheel with make wheel")
        build_data["pure_python"] = False
        build_data["tag"] = tag
