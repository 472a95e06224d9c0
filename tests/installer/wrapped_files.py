"""Files the installer opened, wrapped to fail or to act at a chosen step."""

import os


class WrappedFile:
    """The real file, with its with block: the block's end closes it
    through close(), which a subclass may make fail or act."""

    def __init__(self, file):
        self._file = file

    def close(self):
        self._file.close()

    def __enter__(self):
        return self

    def __exit__(self, *error):
        self.close()

    def __getattr__(self, name):
        return getattr(self._file, name)


class FailingWrites(WrappedFile):
    """From its `fails_from`-th write on (1: the first) each write raises
    `error`, as a full disk or a broken device fails. Its close flushes what
    it was given: a page written in place is then cut short."""

    def __init__(self, file, error, fails_from=1):
        super().__init__(file)
        self._error, self._fails_from = error, fails_from
        self.writes = 0

    def write(self, text):
        self.writes += 1
        if self.writes >= self._fails_from:
            raise self._error
        return self._file.write(text)


class CloseFailing(WrappedFile):
    """Every close() fails after closing the file."""

    def __init__(self, file, error):
        super().__init__(file)
        self._error = error

    def close(self):
        self._file.close()
        raise self._error


class RemovedWhenClosed(WrappedFile):
    """Another program removes the file once it is closed."""

    def __init__(self, file, path):
        super().__init__(file)
        self._path = path

    def close(self):
        self._file.close()
        os.remove(self._path)
