# What Add_strategy_Tarvel imports from C: its import table
# (installer/installer_module.cpp), and errno and tempfile, which its file
# rewrite imports when it runs (installer/text_file.cpp).
hiddenimports = ["os", "sys", "errno", "tempfile"]
