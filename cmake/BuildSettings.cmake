# Build settings: every tunable that is fixed at build time lives here, with
# its default. Override any of them with -D<NAME>=<value> at configure time.
# They end up in the generated header quillo/BuildSettings.h and nowhere else.

set(QUILLO_ITEM_PREFIX "org.quillo.fish" CACHE STRING "Reverse-domain prefix of shop item identifiers")
set(QUILLO_CONFIG_SERVER "http://127.0.0.1:8765" CACHE STRING "Base address of the configuration server")
set(QUILLO_SDK_PROXY_CLASS "org/quillo/sdk/VelmoProxy" CACHE STRING "Class path of the platform SDK proxy")
