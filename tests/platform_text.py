"""Text facts of the platform that the tests build their cases from."""

import locale


def undecodable_byte():
    """A byte that the default text encoding cannot decode: 0xFF for UTF-8,
    0x81 for cp1252 (where nearly every other byte decodes)."""
    encoding = locale.getpreferredencoding(False)
    for value in [0xFF, *range(0x80, 0x100)]:
        try:
            bytes([value]).decode(encoding)
        except UnicodeDecodeError:
            return bytes([value])
    raise LookupError(f"every byte decodes in {encoding}")
