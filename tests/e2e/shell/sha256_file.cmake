# cmake -D INPUT=<file> -D OUTPUT=<file> -P sha256_file.cmake: writes the input's SHA-256 in hex,
# for a page that checks a served file byte for byte.
file(SHA256 "${INPUT}" digest)
file(WRITE "${OUTPUT}" "${digest}\n")
