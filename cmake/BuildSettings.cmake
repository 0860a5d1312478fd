# Build settings: every tunable that is fixed at build time lives here, with
# its default. Override any of them with -D<NAME>=<value> at configure time.
# They end up in the generated header quillo/BuildSettings.h and nowhere else.

set(QUILLO_ITEM_PREFIX "org.quillo.fish" CACHE STRING "Reverse-domain prefix of shop item identifiers")
set(QUILLO_CONFIG_SERVER "http://127.0.0.1:8765" CACHE STRING "Base address of the configuration server")
set(QUILLO_SDK_PROXY_CLASS "org/quillo/sdk/VelmoProxy" CACHE STRING "Class path of the platform SDK proxy")

# Saved-state digests. Data saved under one set of salts verifies only under the
# same set, and the legacy check serves data of an earlier release: once a build
# has shipped these are fixed. They are secrets: never log them.
set(QUILLO_COINS_SALT "QQndJN=L1+8Rv-s3Rs" CACHE STRING "Salt of the coin balance's digest (18 printable characters)")
set(QUILLO_BEST_SCORE_SALT "wt!*A8V9vS" CACHE STRING "Salt of the normal best score's digest (10 printable characters)")
set(QUILLO_EXTREME_SCORE_SALT "0r+K.XrfFtU" CACHE STRING "Salt of the extreme best score's digest (11 printable characters)")
set(QUILLO_ITEM_SALT "IReU*J.PwZvicO:Wx06nLF" CACHE STRING "Salt of a shop item state's digest, after the item identifier (22 printable characters)")
set(QUILLO_MISSION_SALT "Pm0D1_HQ-xS=9nyulRN" CACHE STRING "Salt of the daily mission record's digests (19 printable characters)")
set(QUILLO_LEGACY_SCORE_KEY_A "bpHyytAzwjFuu" CACHE STRING "First legacy check key of the normal best score (13 characters, camel case)")
set(QUILLO_LEGACY_SCORE_KEY_B "UU0TUOBJHHVZY0ZBEVST3JTB6RP9BNJTHNEWP8XY8LAK7DX" CACHE STRING "Second legacy check key of the normal best score (47 upper-case letters and digits)")
set(QUILLO_LEGACY_EXTREME_KEY_A "XOD2ZJ3EYH0DBTY3R6L7D5B29Z41JSQ" CACHE STRING "First legacy check key of the extreme best score (31 upper-case letters and digits)")
set(QUILLO_LEGACY_EXTREME_KEY_B "4XJ3S6XG1OVCUOM59HUMGP52ZNOELRZ1PRED11LW5II7I0DR3XW" CACHE STRING "Second legacy check key of the extreme best score (51 upper-case letters and digits)")
set(QUILLO_LEGACY_SCORE_OFFSET "99899" CACHE STRING "Offset of the normal best score's first legacy check (4 or 5 digits)")
set(QUILLO_LEGACY_SCORE_RATIO_A "83825" CACHE STRING "Ratio of the normal best score's first legacy check (4 or 5 digits)")
set(QUILLO_LEGACY_SCORE_RATIO_B "29035" CACHE STRING "Ratio of the normal best score's second legacy check (4 or 5 digits)")
set(QUILLO_LEGACY_EXTREME_OFFSET "81586" CACHE STRING "Offset of the extreme best score's first legacy check (4 or 5 digits)")
set(QUILLO_LEGACY_EXTREME_RATIO_A "50558" CACHE STRING "Ratio of the extreme best score's first legacy check (4 or 5 digits)")
set(QUILLO_LEGACY_EXTREME_RATIO_B "8404" CACHE STRING "Ratio of the extreme best score's second legacy check (4 or 5 digits)")
