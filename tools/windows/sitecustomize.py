"""Start-up of the Windows interpreter that the tests run under Wine 8.

Wine 8's KERNEL32 has no CopyFile2, which shutil.copy2 and shutil.copyfile
call through _winapi when it is there; without it they take the portable
copy, as they do on older Windows."""
import _winapi

if hasattr(_winapi, "CopyFile2"):
    del _winapi.CopyFile2
