# `make run` builds what it runs (the trainer, the account service and what they are made from)
# and starts them; `make test` builds everything, tests and benchmarks included, and runs every
# test. The other targets are the steps they take, in the order the build needs them: native
# tools and the book -> the engine as WebAssembly -> the page (dist/) -> the trainer and the
# service (the trainer embeds dist/) -> the rest of the native tree: tests and benchmarks.
SHELL := bash
.SHELLFLAGS := -euo pipefail -c

OPENINGS_DATA ?= $(abspath third_party/chess-openings)
# Build folders; a developer may keep several side by side (make test NATIVE_DIR=build/mine).
NATIVE_DIR ?= build/native
WASM_DIR ?= build/wasm
# The account service the page calls, one setting for the page build and the shell's policy. By
# default the local development service that `make run` starts (on ACCOUNT_PORT, below); `make
# release` needs the deployed service's HTTPS origin:
#   make release ACCOUNT_API_BASE_URL=https://accounts.diduvirazir.com
ACCOUNT_API_BASE_URL ?= http://127.0.0.1:$(ACCOUNT_PORT)
VEVURU_RELEASE ?= OFF
# The built page that the shell embeds.
PAGE_DIST ?= dist
FUZZ_DIR ?= build/fuzz
# How long `make fuzz` runs each fuzz target.
FUZZ_SECONDS ?= 60
# Debian's emscripten runs its optimiser with this machine's node, which finds acorn only here.
export NODE_PATH := /usr/share/nodejs

.PHONY: run account-service test build release deps configure book page-inputs wasm page native floor-page bench \
  fuzz clean format format-check

# The local account service that `make run` starts for the trainer: its port, its data folder
# (the database and the outbox of reset links) and the trainer's private origin as its one page.
ACCOUNT_PORT ?= 47821
ACCOUNT_DATA ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/com.diduvirazir.app/account-service
ACCOUNT_SERVICE_ARGS ?=
account_service = $(NATIVE_DIR)/services/account/vevuru-account-service \
  --listen 127.0.0.1:$(ACCOUNT_PORT) --data "$(ACCOUNT_DATA)" --origin vevuru://localhost \
  $(ACCOUNT_SERVICE_ARGS)

# Starts the account service, then the trainer; without a display (a headless machine) the trainer
# runs on a virtual one. The service stops (SIGTERM) when the trainer exits. A port already taken,
# most likely by a service still running, is said and the trainer starts all the same.
run: build
	@mkdir -p -m 700 "$(ACCOUNT_DATA)"; ready=$$(mktemp); log="$(ACCOUNT_DATA)/service.log"; \
	$(account_service) > "$$ready" 2>> "$$log" & service=$$!; \
	while kill -0 $$service 2> /dev/null && [[ ! -s "$$ready" ]]; do sleep 0.1; done; \
	if [[ -s "$$ready" ]]; then echo "run: account service $$(sed 's/^listening on //' "$$ready") (log: $$log)"; \
	elif tail -n 1 "$$log" | grep -q 'cannot listen'; then service=; \
	  echo "run: port $(ACCOUNT_PORT) is taken, most likely by an account service already running; using that one"; \
	else service=; echo "run: the account service did not start (see $$log); the trainer works as a guest"; fi; \
	rm -f "$$ready"; \
	trap 'if [[ -n "$$service" ]]; then kill -TERM $$service; wait $$service || true; fi' EXIT; \
	if [[ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]]; then $(NATIVE_DIR)/src/chess_vevuru; \
	else echo "run: DISPLAY is not set; starting the trainer under xvfb-run -a (a virtual display)"; \
	  xvfb-run -a $(NATIVE_DIR)/src/chess_vevuru; fi

# The account service alone, in the foreground until Ctrl-C; more options through
# ACCOUNT_SERVICE_ARGS, e.g. ACCOUNT_SERVICE_ARGS="--origin http://127.0.0.1:5173".
account-service: configure
	cmake --build $(NATIVE_DIR) --target vevuru-account-service
	$(account_service)

# The tiers: native unit tests, page unit tests, then the real shell under Xvfb
# (tests/e2e/shell/, label shell-e2e).
test: native format-check
	ctest --test-dir $(NATIVE_DIR) --output-on-failure --label-exclude shell-e2e
	npm test
	npm run e2e
	ctest --test-dir $(NATIVE_DIR) --output-on-failure --label-regex shell-e2e

# What `make run` starts, and no test or benchmark.
build: page
	cmake --build $(NATIVE_DIR) --target chess_vevuru vevuru-account-service

# A release build in a folder of its own: it refuses a local account service, and the shell's
# policy admits the service's hosting domain as configured.
release:
	$(MAKE) native NATIVE_DIR=build/release PAGE_DIST=build/release/dist VEVURU_RELEASE=ON

deps:
	@scripts/install-deps

# Configured again only when its settings change; between changes the build reconfigures itself
# whenever a CMakeLists.txt does.
NATIVE_SETTINGS := -DOPENINGS_DATA=$(OPENINGS_DATA) -DVEVURU_FRONTEND_DIST=$(abspath $(PAGE_DIST)) \
  -DVEVURU_ACCOUNT_API_BASE_URL=$(ACCOUNT_API_BASE_URL) -DVEVURU_RELEASE=$(VEVURU_RELEASE)
# The update feed and the key its downloads are signed with (a release needs both given).
UPDATER_ENDPOINT ?=
UPDATER_PUBKEY ?=
NATIVE_SETTINGS += $(if $(UPDATER_ENDPOINT),-DVEVURU_UPDATER_ENDPOINT=$(UPDATER_ENDPOINT)) \
  $(if $(UPDATER_PUBKEY),-DVEVURU_UPDATER_PUBKEY=$(UPDATER_PUBKEY))
NATIVE_SETTINGS := $(strip $(NATIVE_SETTINGS))
WASM_SETTINGS :=
configure: deps
	@[[ "$$(cat $(NATIVE_DIR)/settings 2>/dev/null)" == '$(NATIVE_SETTINGS)' ]] || \
	  { cmake --preset native -B $(NATIVE_DIR) $(NATIVE_SETTINGS) > /dev/null && echo '$(NATIVE_SETTINGS)' > $(NATIVE_DIR)/settings; }

# The opening book alone (data/openings.db).
book: configure
	cmake --build $(NATIVE_DIR) --target book

# Everything the page build takes from the native side (the book, the icons).
page-inputs: configure
	cmake --build $(NATIVE_DIR) --target page-inputs

wasm: deps
	@[[ -f $(WASM_DIR)/CMakeCache.txt && "$$(cat $(WASM_DIR)/settings 2>/dev/null)" == '$(WASM_SETTINGS)' ]] || \
	  { cmake --preset wasm -B $(WASM_DIR) $(WASM_SETTINGS) > /dev/null && echo '$(WASM_SETTINGS)' > $(WASM_DIR)/settings; }
	cmake --build $(WASM_DIR)

# The page is built again only when its settings changed or something it is made from is newer
# than its last build, so that an unchanged tree repacks no assets and relinks nothing.
PAGE_SETTINGS := ACCOUNT_API_BASE_URL=$(ACCOUNT_API_BASE_URL) VEVURU_RELEASE=$(VEVURU_RELEASE)
PAGE_STAMP := $(NATIVE_DIR)/page.stamp
PAGE_SOURCES := page package.json package-lock.json tsconfig.json vite.config.ts data/openings.db \
  icons/64x64.png $(WASM_DIR)/engine/wasm/vevuru_engine.wasm $(WASM_DIR)/engine/wasm/vevuru_engine.js
page: page-inputs wasm
	@if [[ -d $(PAGE_DIST) && "$$(cat $(PAGE_STAMP) 2>/dev/null)" == 'built $(PAGE_SETTINGS)' && \
	      -z "$$(find $(PAGE_SOURCES) -newer $(PAGE_STAMP) -print -quit)" ]]; then \
	  echo "page: dist/ is up to date"; \
	else env $(PAGE_SETTINGS) npm run build -- --outDir $(abspath $(PAGE_DIST)) && echo 'built $(PAGE_SETTINGS)' > $(PAGE_STAMP); fi

# The whole native tree: the trainer, the service, the tools, every test and benchmark.
native: page
	cmake --build $(NATIVE_DIR)

# The bare page that the trainer's start-up is measured against (see scripts/floor-page/).
FLOOR_PAGE_DIR := build/floor-page
floor-page: book
	FLOOR_PAGE_DIR=$(abspath $(FLOOR_PAGE_DIR)) npx vite build --config scripts/floor-page/vite.config.ts

bench: native floor-page
	cmake --build $(NATIVE_DIR) --target shell_window_bench
	@start=$$(date +%s%N); $(MAKE) --no-print-directory -s build > /dev/null; \
	  echo "== a build with nothing changed (what a second make run costs before the window opens): $$(( ($$(date +%s%N) - start) / 1000000 )) ms"
	@for b in $$(find $(NATIVE_DIR) -name "*_bench" -type f -executable | sort); do echo "== $$b"; "$$b"; done
	node scripts/bench-page.mjs
	node scripts/bench-engine.mjs
	npx vitest bench --run

# The engine's readers of outside text under libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer, FUZZ_SECONDS each; not part of `make test`. Each target's corpus
# grows in $(FUZZ_DIR)/corpus/, starting from the seeds in engine/fuzz/seeds/.
fuzz: deps
	@cmake --preset fuzz -B $(FUZZ_DIR) > /dev/null
	cmake --build $(FUZZ_DIR)
	@for target in fen san request layout; do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$target; \
	  echo "== $${target}_fuzz for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_DIR)/engine/fuzz/$${target}_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    $(FUZZ_DIR)/corpus/$$target engine/fuzz/seeds/$$target; \
	done

# The one C++ style: every tracked C++ file as clang-format writes it.
format-check: deps
	@git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror
	@echo "format-check: every C++ file follows .clang-format"

format: deps
	@git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format -i

clean:
	rm -rf build dist data
