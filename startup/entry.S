// The image's first byte, and the only code in it that runs at any address.
//
// In:   kernel mode, in KSEG0 or KSEG1; caches initialised; a0 to a3 meant for the kernel.
//       The image lies at LOADER_LINK_ADDR or clear of it: the copy does not handle an overlap.
// Out:  a jump to boot_main in the image at LOADER_LINK_ADDR, with a0 to a3 untouched, a stack,
//       loader_state zero, interrupts off and KSEG0 cached.
// Uses: t0 to t3 and ra; no stack and no calls. Delay slots are indented by one blank.

#include "startup/cpu.h"
#include "startup/memory_map.h"

#define CP0_COUNT       $9
#define CP0_COMPARE     $11
#define CP0_STATUS      $12
#define CP0_CAUSE       $13
#define CP0_CONFIG      $16
#define CP0_WATCHLO     $18
#define CP0_WATCHHI     $19

#define STATUS_CU0      0x10000000
#define STATUS_MODE     0x1f            // KSU, ERL, EXL and IE
#define CONFIG_K0       7
#define K0_WRITE_BACK   3               // cacheable, non-coherent, write-back, write-allocate

#define ARGUMENT_SLOTS  16              // what the ABI has a caller keep free above sp

        .section .entry, "ax"
        .balign 4
        .set    noreorder
        .globl  startup
        .type   startup, @function
startup:
        mtc0    $zero, CP0_WATCHLO
        mtc0    $zero, CP0_WATCHHI
        mtc0    $zero, CP0_CAUSE

        mfc0    $t0, CP0_STATUS
        li      $t1, STATUS_CU0 | STATUS_MODE
        or      $t0, $t0, $t1
        xori    $t0, $t0, STATUS_MODE
        mtc0    $t0, CP0_STATUS
        ehb

        mfc0    $t0, CP0_CONFIG
        ori     $t0, $t0, CONFIG_K0
        xori    $t0, $t0, CONFIG_K0 ^ K0_WRITE_BACK
        mtc0    $t0, CP0_CONFIG
        nop

        mtc0    $zero, CP0_COUNT
        mtc0    $zero, CP0_COMPARE      // withdraws a pending timer interrupt
        ehb

        // `la` gives link addresses; only BAL can tell where the code really runs.
        bal     .Lhere
         nop
.Lhere: la      $t0, .Lhere
        subu    $t0, $ra, $t0           // t0: displacement
        la      $t2, loader_state       // t2: end of the copy, on a line boundary
        beqz    $t0, .Lin_place
         nop

        li      $t1, LOADER_LINK_ADDR
        addu    $t0, $t0, $t1           // t0: source, t1: destination
.Lcopy: lw      $t3, 0($t0)
        addiu   $t1, $t1, 4
        sw      $t3, -4($t1)
        slt     $t3, $t1, $t2
        bnez    $t3, .Lcopy
         addiu  $t0, $t0, 4

        // flush_cache_range over the copy, written out: none of the copy can run until it is done.
        li      $t1, LOADER_LINK_ADDR
.Lflush:
        cache   HIT_WRITEBACK_INV_D, 0($t1)
        cache   HIT_INVALIDATE_I, 0($t1)
        addiu   $t1, $t1, CACHE_LINE_SIZE
        bne     $t1, $t2, .Lflush
         nop
        sync

.Lin_place:
        addiu   $t1, $t2, LOADER_STATE_SIZE
.Lzero: beq     $t2, $t1, .Lenter
         nop
        sw      $zero, 0($t2)
        b       .Lzero
         addiu  $t2, $t2, 4

.Lenter:
        la      $sp, boot_stack_top - ARGUMENT_SLOTS
        la      $t0, boot_main
        jr      $t0
         nop
        .size   startup, . - startup
