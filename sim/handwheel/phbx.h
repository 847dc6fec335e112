/*
 * Simulated receiver of the wireless handwheel: the five entry points the
 * program resolves from libPHBX.so, and test controls (phbsim_) that press
 * and release keys and make the receiver fail.
 *
 * At most two keys are reported per read (the first two pressed that are
 * still down), as the receiver does. Codes 1..31 name keys; the controls
 * accept any code from -128 to 127 so tests can send codes the program must
 * ignore.
 *
 * For a run of your own: PHBX_SIM_ABSENT=1 makes XOpen fail for ever (no
 * receiver plugged in).
 */
#ifndef PHBX_SIM_H
#define PHBX_SIM_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PHBX_API __attribute__((visibility("default")))
#else
#define PHBX_API
#endif

/* ---- entry points, in the order the program resolves them ---- */
PHBX_API int Xinit(void);
/* 0 when the receiver is open; a null window handle is accepted. */
PHBX_API int XOpen(void *window);
PHBX_API int XClose(void);
/* Stores up to *length bytes of output state; 0. */
PHBX_API int XSendOutput(unsigned char *data, unsigned char *length);
/* Fills *length (at most 32) bytes: bytes 0 and 1 the codes of the keys
 * down (0 none); 0 on success, non-zero when closed or failing. */
PHBX_API int XGetInput(unsigned char *data, unsigned char *length);

/* ---- test controls ---- */
PHBX_API void phbsim_reset(void);
PHBX_API void phbsim_press(int code);
PHBX_API void phbsim_release(int code);
/* the next `count` calls of XOpen fail (-1: every call) */
PHBX_API void phbsim_fail_open(int count);
/* the next `count` calls of XGetInput fail (-1: every call) */
PHBX_API void phbsim_fail_input(int count);
/* calls of an entry point since the reset ("Xinit", "XOpen", ...) */
PHBX_API int phbsim_calls(const char *entry);
PHBX_API int phbsim_is_open(void);

#ifdef __cplusplus
}
#endif

#endif
