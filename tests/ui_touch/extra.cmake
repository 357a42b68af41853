# These tests reach fontconfig through text inputs without calling the text code that
# carries the leak checker's fontconfig suppressions; link that code in regardless.
target_link_options(${target_name} PRIVATE -Wl,--undefined=__lsan_default_suppressions)
