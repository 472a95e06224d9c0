"""A file the installer opened for writing, whose writes fail."""


class FailingWrites:
    """The real file, but from its `fails_from`-th write on (1: the first)
    each write raises `error`, as a full disk or a broken device fails. Its
    with block closes it, flushing what it was given: a page written in
    place is then cut short."""

    def __init__(self, file, error, fails_from=1):
        self._file, self._error, self._fails_from = file, error, fails_from
        self.writes = 0

    def write(self, text):
        self.writes += 1
        if self.writes >= self._fails_from:
            raise self._error
        return self._file.write(text)

    def __enter__(self):
        return self

    def __exit__(self, *error):
        self._file.close()

    def __getattr__(self, name):
        return getattr(self._file, name)
