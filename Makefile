# The first half is the commands that a user types. For whatever must be compiled they run make
# again inside the work folder, where the second half takes over. The sources are linked in there,
# so the checkout, KERNEL and STREAM can have any name, and O any that does not begin with ~. Only
# the tools' paths get into the rules, and those must be plain.

ifndef IN_WORK_FOLDER
# ==================================================================================================
# Commands

define HELP
make image KERNEL=vmlinux.bin   compress a raw kernel and carry it
make image STREAM=kernel.lzma   carry a ready stream, byte for byte
make image                      carry the demo kernel
make run [KERNEL=|STREAM=]      build, then boot on the emulated board
make bench [KERNEL=|STREAM=]    count the instructions and the stack of one boot
make test                       test the logic, the build and the shipped bytes
make check-format               check the sources against .clang-format
make clean                      remove what was built

O=folder                        where everything is written [$(O)]
LZMA_FLAGS="..."                the encoder's settings [$(LZMA_FLAGS)]
RAM_MIB=n                       refuse an image that needs more RAM
CROSS_COMPILE=prefix            the board's toolchain [$(CROSS_COMPILE)]
HOSTCXX=compiler                the build machine's compiler [$(HOSTCXX)]
LZMA_SDK=folder                 where LzmaDec.c lies [$(LZMA_SDK)]
V=1                             show the commands
endef

O             ?= build
LZMA_FLAGS    ?= -lc1 -lp2 -pb2 -d25
CROSS_COMPILE ?= mips-linux-gnu-
HOSTCXX       ?= g++
LZMA_SDK      ?= /usr/include/lzma

commands := image run bench test check-format clean help
tools    := CROSS_COMPILE HOSTCXX LZMA_SDK

# The tools that the user chose, on the command line or in the environment.
named := $(strip $(foreach tool,$(tools),$(if $(filter file,$(origin $(tool))),,$(tool))))

ifneq ($(realpath $(dir $(lastword $(MAKEFILE_LIST)))),$(CURDIR))
$(error this Makefile works only in its own folder; use make -C with that folder, not make -f)
endif

# Neither a forgotten KERNEL= nor an unset shell variable may put the demo on somebody's board.
ifneq ($(filter-out $(commands),$(MAKECMDGOALS)),)
$(error $(filter-out $(commands),$(MAKECMDGOALS)) is no target; use KERNEL=file, or see make help)
endif
given := $(value KERNEL)$(value STREAM)
ifeq ($(given),)
ifneq ($(filter-out undefined,$(origin KERNEL) $(origin STREAM)),)
$(error KERNEL= or STREAM= is empty; name a file, or leave it out for the demo kernel)
endif
endif

# These are taken literally and reach the recipes through the environment, as "$$NAME", so neither
# make nor the shell ever reads them as syntax.
override O          := $(or $(value O),build)
override KERNEL     := $(value KERNEL)
override STREAM     := $(value STREAM)
override LZMA_FLAGS := $(value LZMA_FLAGS)
override RAM_MIB    := $(value RAM_MIB)
override WORK       := $(O)/loader.work
export O $(if $(given),KERNEL STREAM) LZMA_FLAGS RAM_MIB WORK

ifneq ($(filter ~%,$(firstword $(O))),)
$(error O=$(O) begins with a ~ that the shell did not expand; write $$HOME instead)
endif

# $(call plain,TOOL,PATH) is PATH, unless make or the shell would read a part of it as syntax.
syntax := " ' ` $$ \ ; & | < > ( ) [ ] { } * ? \# % : =
plain   = $(if $(word 2,$2)$(strip $(foreach c,$(syntax),$(findstring $c,$2))),$(error \
          $1=$(value $1) has a blank or one of $(syntax) in its full path; move or link it),$2)

# Relative paths to tools have to survive the change of folder.
root   = $(if $(findstring /,$1),$(if $(filter /% ~% -%,$1),,$(CURDIR)/))
rooted = $(foreach w,$(value $1),$(call plain,$1,$(call root,$w)$w))
override CROSS_COMPILE := $(call rooted,CROSS_COMPILE)
override HOSTCXX       := $(call rooted,HOSTCXX)
override LZMA_SDK      := $(call plain,LZMA_SDK,$(abspath $(value LZMA_SDK)))
export $(tools) V

# The environment alone carries the settings to an inner make.
MAKEOVERRIDES :=
MAKEFLAGS += --no-builtin-rules --no-print-directory
Q := $(if $(filter 1,$(V)),,@)

# ---- Packages: each with the command, header or file that shows it to be there

# A compiler may stand behind a wrapper, as in "ccache g++".
compiler             = $(sort $1:$(firstword $2) $1:$(lastword $2))
HOSTCXX_needs       := $(call compiler,g++,$(HOSTCXX))
CROSS_COMPILE_needs := $(call compiler,g++-mips-linux-gnu,$(CROSS_COMPILE)g++) \
                       binutils-mips-linux-gnu:$(lastword $(CROSS_COMPILE)objcopy)
LZMA_SDK_needs      := lzma-dev:$(LZMA_SDK)/LzmaDec.c

image_needs  := $(foreach tool,$(tools),$($(tool)_needs)) lzma-alone:lzma_alone util-linux:flock
run_needs    := $(image_needs) libunicorn-dev:unicorn/unicorn.h
test_needs   := $(run_needs) libgtest-dev:gtest/gtest.h
format_needs := clang-format:clang-format

define find_missing
present() { case $$1 in \
    *.c) test -f "$$1";; \
    *.h) $(HOSTCXX) -x c++ -E -include "$$1" /dev/null;; \
    *)   command -v "$$1";; \
    esac >/dev/null 2>&1; }; \
missing=$$(for need in $1; do present "$${need#*:}" || echo "$$need"; done)
endef

# $(call require,NEEDS) names what is missing, and fails.
define require
@$(find_missing); \
for need in $$missing; do \
    echo "error: $${need#*:} is missing; Debian has it in the package $${need%%:*}" \
        $(if $(named),"(or correct $(named))") >&2; \
done; test -z "$$missing"
endef

# $(call install,NEEDS) first lets apt, if there is one, install what is missing. A tool that
# the user named is not apt's to bring, so those must be there beforehand.
define install
$(call require,$(filter $(foreach tool,$(named),$($(tool)_needs)),$1))
@$(find_missing); \
if [ -n "$$missing" ] && command -v apt-get >/dev/null; then \
    packages=$$(for need in $$missing; do printf ' %s' "$${need%%:*}"; done); \
    sudo=; [ "$$(id -u)" = 0 ] || sudo=sudo; \
    echo "Installing the missing packages:$$packages"; \
    $$sudo apt-get -qq update; \
    $$sudo env DEBIAN_FRONTEND=noninteractive \
        apt-get -qq install --no-install-recommends $$packages >/dev/null || true; \
fi
$(require)
endef

# ---- Steps

source_folders := boot console startup tests

# $(call build,FILES) makes files of the second half.
define build
+$(Q)for source in Makefile $(source_folders); do ln -sft "$$WORK" "$$PWD/$$source" || exit; done
+$(Q)$(MAKE) $(if $(Q),--silent) -C "$$WORK" IN_WORK_FOLDER=1 $1
endef

# Holds the work folder until this shell and all that it starts have ended, however they end.
lock = exec 9<"$$WORK"; flock -n 9 || \
       { echo "error: another build is using $$O; wait for it, or give another O" >&2; exit 1; }

# ---- Targets. They share the work folder, so they take turns; -j speeds up each of them.

.NOTPARALLEL:
.PHONY: $(commands)

# A target that builds sees to its packages, takes the lock and runs make again for the work itself.
unexport HOLDS_LOCK
ifndef HOLDS_LOCK

image::     ; $(call require,$(image_needs))
run bench:: ; $(call install,$(run_needs))
test::      ; $(call install,$(test_needs))
image run bench test::
	$(Q)mkdir -p -- "$$WORK" || exit; $(lock); exec $(MAKE) HOLDS_LOCK=1 $@

else # HOLDS_LOCK

# Checks, links and packages on every call, so the date of a KERNEL or STREAM decides nothing.
# Sources are compiled by date, as usual: after putting back an older one, make clean.
image:
	$(call build,prepare_stream package_image $(if $(given),,demo_kernel.bin))
	$(Q)"$$WORK"/prepare_stream "$$WORK" "$$O" $(if $(given),"$$KERNEL","$$WORK"/demo_kernel.bin) \
	    "$$STREAM" "$$LZMA_FLAGS" "$$CROSS_COMPILE"
	$(call build,loader.bin loader.sym)
	$(Q)"$$WORK"/package_image "$$WORK" "$$O" \
	    $(if $(given),"$$KERNEL$$STREAM","the demo kernel") "$$RAM_MIB"

run: image
	$(call build,run_image)
	$(Q)"$$WORK"/run_image "$$O"/loader.bin "$$RAM_MIB" $(if $(given),hand-off,demo)

# Its image stays in the work folder, where it cannot be taken for one to flash.
bench:
	$(call build,bench_image $(if $(given),,libc_text.bin))
	$(Q)$(MAKE) image O="$$WORK"/bench $(if $(given),,KERNEL="$$WORK"/libc_text.bin)
	$(Q)"$$WORK"/bench_image "$$WORK"/bench/loader.bin "$$WORK"/bench/loader.work/stream.lzma

test:
	$(call build,run_tests)
	$(Q)"$$WORK"/run_tests --gtest_brief=1

endif # HOLDS_LOCK

check-format:
	$(call install,$(format_needs))
	$(Q)find $(source_folders) \( -name '*.cpp' -o -name '*.h' \) \
	    -exec clang-format --dry-run --Werror {} +

# O may be a folder that holds other things too.
clean:
	$(Q)if [ -d "$$WORK" ]; then $(lock); fi; rm -rf -- "$$WORK"
	$(Q)rm -f -- "$$O"/loader.bin "$$O"/loader.elf "$$O"/loader.debug.elf "$$O"/loader.map
	$(Q)rmdir -- "$$O" 2>/dev/null || true

help:
	@:$(info $(HELP))

else
# ==================================================================================================
# Files, relative to the work folder

.DELETE_ON_ERROR:
.PHONY: FORCE

export TMPDIR := .

# The logic meets both compilers. What lies in a board/ or host/ folder meets only that one.
logic   := $(sort $(wildcard boot/*.cpp console/*.cpp startup/*.cpp)) LzmaDec.c
objects  = $(patsubst %,obj/$1/%.o,$2)

common_flags := -I. -isystem $(LZMA_SDK) -D_LZMA_PROB32 -g -MD -MP
cxx_flags    := -std=c++20 -Wall -Wextra -Wshadow -Wno-missing-field-initializers -Werror

# $(call compile_rules,KIND) compiles into obj/KIND with $(KIND_cxx) and $(KIND_flags).
define compile_rules
obj/$1/%.cpp.o: %.cpp Makefile settings
	@mkdir -p $$(@D)
	$$($1_cxx) $$(common_flags) $$(cxx_flags) $$($1_flags) -c $$< -o $$@

obj/$1/LzmaDec.c.o: $$(LZMA_SDK)/LzmaDec.c Makefile settings
	@mkdir -p $$(@D)
	$$($1_cxx) $$(common_flags) $$($1_flags) $$($1_decoder_flags) -x c -c $$< -o $$@
endef
$(foreach kind,board host test,$(eval $(call compile_rules,$(kind))))

# Another toolchain, SDK or checkout compiles everything again.
settings: FORCE
	@{ echo $(board_cxx) $(host_cxx) $(LZMA_SDK); readlink Makefile; \
	   $(board_cxx) --version; $(host_cxx) --version; } >$@.new
	@cmp -s $@.new $@ && rm $@.new || mv $@.new $@

-include $(shell find obj -name '*.d' 2>/dev/null)

# ---- On the board

board_cxx   := $(CROSS_COMPILE)g++
board_cpu   := -EB -mabi=32 -march=mips32r2 -mtune=24kc -msoft-float -mno-abicalls -fno-pic -G0
board_bare  := -ffreestanding -nostdinc -Iboot/board \
               -isystem $(shell $(board_cxx) -print-file-name=include) \
               -fno-stack-protector -fno-asynchronous-unwind-tables -mno-check-zero-division
# The image has a place for texts but for no other constant, and loader.ld tells them apart by name.
board_texts := -fno-jump-tables -fno-tree-switch-conversion -fdata-sections
# No folder and no random name gets into the debugger's files either.
board_names  = -ffile-prefix-map="$$PWD"=. -frandom-seed=$@
board_flags  = $(board_cpu) $(board_bare) $(board_texts) $(board_names) -Wa,--no-pad-sections \
               -Os -flto
obj/board/%.cpp.o: board_flags += -fno-exceptions -fno-rtti

# The decoder is nearly all of a boot, so it alone is compiled for speed. It is short of registers,
# and the first scheduling pass makes it spill them. Each of the other three flags saves
# instructions or bytes in `make bench`.
board_decoder_flags := -O2 -fno-schedule-insns -fno-if-conversion -frename-registers -fno-tree-ch

board_link = $(board_cxx) $(board_flags) -g -Werror -save-temps -nostdlib -static -no-pie \
             -Wl,--gc-sections,--build-id=none,--fatal-warnings \
             -T $(filter %.ld,$^) $(filter %.o,$^) -o $@

obj/board/%.S.o: %.S Makefile settings
	@mkdir -p $(@D)
	$(board_cxx) $(common_flags) $(board_flags) -Wa,--fatal-warnings -c $< -o $@

obj/board/%.ld: %.ld Makefile settings
	@mkdir -p $(@D)
	$(board_cxx) -E -P -undef -D__ASSEMBLER__ -I. -nostdinc -MD -MP -MT $@ -x c $< -o $@

# From stream.lzma on, every step runs every time.
obj/board/startup/stream.S.o: FORCE

loader.debug.elf: obj/board/startup/loader.ld FORCE \
        $(call objects,board,$(sort $(wildcard startup/*.S */board/*.cpp)) $(logic))
	$(board_link) -Wl,-Map=loader.map

loader.bin: loader.debug.elf FORCE
	$(CROSS_COMPILE)objcopy -O binary $< $@
	chmod a-x $@

loader.sym: loader.debug.elf FORCE
	$(CROSS_COMPILE)nm --extern-only --defined-only $< >$@

demo_kernel.elf: obj/board/tests/demo_kernel/demo_kernel.ld \
        $(call objects,board,tests/demo_kernel/demo_kernel.cpp startup/board/cpu.cpp \
                             $(sort $(wildcard console/*.cpp console/board/*.cpp)))
	$(board_link)

demo_kernel.bin: demo_kernel.elf
	$(CROSS_COMPILE)objcopy -O binary $< $@

libc_text.bin: settings
	$(CROSS_COMPILE)objcopy -O binary -j .text "$$($(board_cxx) -print-file-name=libc.so.6)" $@

# ---- On the build machine

host_cxx   := $(HOSTCXX)
host_flags := -O2

packaging := boot/state.cpp boot/stream.cpp boot/decode.cpp LzmaDec.c \
             $(addprefix startup/host/,places.cpp checks.cpp files.cpp process.cpp report.cpp)
emulator  := $(packaging) tests/emulator/board.cpp

prepare_stream: $(call objects,host,$(packaging) startup/host/prepare_stream.cpp)
package_image:  $(call objects,host,$(packaging) startup/host/package_image.cpp \
                                    startup/host/elf_wrapper.cpp)
run_image:      $(call objects,host,$(emulator) tests/emulator/run_image.cpp)
bench_image:    $(call objects,host,$(emulator) tests/emulator/bench_image.cpp)

run_image bench_image: libraries := -lunicorn
prepare_stream package_image run_image bench_image:
	$(host_cxx) $^ $(libraries) -o $@

test_cxx   := $(HOSTCXX)
test_flags := -O1 -fsanitize=address,undefined -fno-sanitize-recover=all

run_tests: $(call objects,test,$(sort $(logic) $(emulator) \
                               $(wildcard tests/*.cpp tests/logic/*.cpp tests/image/*.cpp)))
	$(test_cxx) $(test_flags) $^ -lgtest -lunicorn -pthread -o $@

endif
