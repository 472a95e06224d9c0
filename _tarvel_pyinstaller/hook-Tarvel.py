# What Tarvel imports from C: its import table (strategy/tarvel_module.cpp),
# bound in its namespace when it executes.
hiddenimports = ["Kestrune", "time", "datetime", "os", "Percentages", "json", "pyautogui", "Live_Graph"]
