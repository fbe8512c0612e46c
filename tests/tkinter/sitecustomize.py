# Loaded by Python at its start (tests/tkinter/run puts this folder on
# PYTHONPATH): every Tk interpreter tkinter makes requires pixolt::sgi
# first, as a program one of whose parts loads the package would, and the
# loads are counted in $PIXOLT_LOADED_LOG, so that a run that never loaded
# it cannot pass for one that did.
import os
import tkinter

_tk_init = tkinter.Tk.__init__


def _init_with_sgi(self, *args, **kwargs):
    _tk_init(self, *args, **kwargs)
    if self.tk.call('package', 'provide', 'Tk'):
        self.tk.call('package', 'require', 'pixolt::sgi')
        with open(os.environ['PIXOLT_LOADED_LOG'], 'a') as log:
            log.write('loaded\n')


tkinter.Tk.__init__ = _init_with_sgi
