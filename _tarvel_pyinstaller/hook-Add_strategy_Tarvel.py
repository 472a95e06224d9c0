# What Add_strategy_Tarvel imports from C: its import table
# (installer/installer_module.cpp), and errno, tempfile and, on Windows, nt
# (whose replace tells the interpreter's own os.replace), which its file
# rewrite imports when it runs (installer/text_file.cpp).
import os

hiddenimports = ["os", "sys", "errno", "tempfile"] + (["nt"] if os.name == "nt" else [])
