# Deployment addresses, fixed at build time. Defaults point at the local test double (scripts/run).
set(LUMTRA_CHAT_SERVER_URL "http://127.0.0.1:8787" CACHE STRING "App server base URL (REST under /api, Socket.IO at the root)")
set(LUMTRA_WEB_APP_URL "http://127.0.0.1:8787/web" CACHE STRING "Web app base URL")
set(LUMTRA_STATION_WEBSITE_URL "http://127.0.0.1:8787/site" CACHE STRING "Home station web site base URL")
set(LUMTRA_CALL_SERVER_URL "ws://127.0.0.1:8787/rtc" CACHE STRING "Call server URL")
set(LUMTRA_GEOCODER_URL "http://127.0.0.1:8787/geocoder" CACHE STRING "Geocoder base URL")
set(LUMTRA_GEOCODER_CONTACT_URL "${LUMTRA_STATION_WEBSITE_URL}" CACHE STRING "Contact address named in the geocoder's User-Agent")
set(LUMTRA_MAPS_SEARCH_URL "http://127.0.0.1:8787/maps" CACHE STRING "Public maps web search URL")
set(LUMTRA_MAP_STYLE_URL "${LUMTRA_CHAT_SERVER_URL}/api/map-style" CACHE STRING "Style of every map (MapLibre style JSON)")
set(LUMTRA_SUPER_ADMIN_USER_ID "6f1c2b9e-3d4a-4c1e-9b7a-2a5d8e0f1c33" CACHE STRING "User id of the super administrator")
set(LUMTRA_STATION_HOME_URL "http://127.0.0.1:8787" CACHE STRING "Home station now-playing and stream host")
set(LUMTRA_STATION_KELLERFUNK_URL "http://127.0.0.1:8787/kellerfunk" CACHE STRING "Kellerfunk now-playing and stream host")
set(LUMTRA_STATION_BRUCHWELLE_URL "http://127.0.0.1:8787/bruchwelle" CACHE STRING "Bruchwelle now-playing and stream host")

# Provider sign-in: the identity service that holds the provider accounts, and the OAuth clients
# for native apps that Google and GitHub issue (their installed-app secrets are not confidential).
set(LUMTRA_IDENTITY_API_KEY "lumtra-test-api-key" CACHE STRING "Identity service API key")
set(LUMTRA_IDENTITY_ACCOUNTS_URL "http://127.0.0.1:8787/identity/v1" CACHE STRING "Identity service base URL of the accounts calls")
set(LUMTRA_IDENTITY_TOKEN_URL "http://127.0.0.1:8787/securetoken/v1/token" CACHE STRING "Identity token service refresh URL")
set(LUMTRA_GOOGLE_CLIENT_ID "lumtra-desktop-google" CACHE STRING "Google OAuth client id (desktop app)")
set(LUMTRA_GOOGLE_CLIENT_SECRET "lumtra-desktop-google-secret" CACHE STRING "Google OAuth installed-app client secret")
set(LUMTRA_GOOGLE_AUTHORIZATION_URL "http://127.0.0.1:8787/oauth/google/authorize" CACHE STRING "Google authorisation page")
set(LUMTRA_GOOGLE_TOKEN_URL "http://127.0.0.1:8787/oauth/google/token" CACHE STRING "Google token endpoint")
set(LUMTRA_GITHUB_CLIENT_ID "lumtra-desktop-github" CACHE STRING "GitHub OAuth app client id")
set(LUMTRA_GITHUB_CLIENT_SECRET "lumtra-desktop-github-secret" CACHE STRING "GitHub OAuth app client secret")
set(LUMTRA_GITHUB_AUTHORIZATION_URL "http://127.0.0.1:8787/oauth/github/authorize" CACHE STRING "GitHub authorisation page")
set(LUMTRA_GITHUB_TOKEN_URL "http://127.0.0.1:8787/oauth/github/access_token" CACHE STRING "GitHub token endpoint")

configure_file("${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in"
               "${CMAKE_BINARY_DIR}/generated/build_settings.h" @ONLY)
