"""Reading the traceback entries an exception carries."""


def traceback_names(error):
    """The names of the entries of the exception's traceback, outermost first
    ("Tarvel.get_dozen", "init Tarvel", a Python function's name ...)."""
    names, entry = [], error.__traceback__
    while entry is not None:
        names.append(entry.tb_frame.f_code.co_name)
        entry = entry.tb_next
    return names
