/*
 * Simulated motion card: the C entry points of libmotcard.so.
 *
 * The program loads the library by name and resolves the 24 mcc_ entry points;
 * the mccsim_ functions are for tests only (the program never resolves them).
 *
 * Card 1 is the motion card (reachable after a reset). Card 2, the separate
 * height controller, is absent after a reset: mcc_open(2) returns -1.
 */
#ifndef MOTCARD_SIM_H
#define MOTCARD_SIM_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define MOTCARD_API __attribute__((visibility("default")))
#else
#define MOTCARD_API
#endif

/* ---- entry points, in the order the program resolves them ---- */
MOTCARD_API int mcc_config(int card, int mode, int timeoutMs, const char *address);
MOTCARD_API int mcc_open(int card);
MOTCARD_API int mcc_close(int card);
MOTCARD_API int mcc_get_response(int card, const char *command, char *answer, int capacity);
MOTCARD_API int mcc_send_line(int card, const char *command);
MOTCARD_API int mcc_data_download(int card, const char *data, int length, int block, int a, int b);
MOTCARD_API int mcc_data_upload(int card, char **data, int *length, int block, int a, int b);
MOTCARD_API int mcc_get_version(int card, char *text, int capacity);
MOTCARD_API int mcc_buffer_open(int card, int buffer);
MOTCARD_API int mcc_buffer_close(int card, int buffer);
MOTCARD_API int mcc_buffer_getcmdcnt(int card, int buffer, int *count);
MOTCARD_API int mcc_gpin_read(int card, int *word);
MOTCARD_API int mcc_gpout_read(int card, int *word);
MOTCARD_API int mcc_gpout_write(int card, int word);
MOTCARD_API int mcc_l32exin_read(int card, int board, int *word);
MOTCARD_API int mcc_l32exout_read(int card, int board, int *word);
MOTCARD_API int mcc_l32exout_write(int card, int board, int word);
MOTCARD_API int mcc_h24exin_read(int card, int board, int *word);
MOTCARD_API int mcc_h24exout_read(int card, int board, int *word);
MOTCARD_API int mcc_h24exout_write(int card, int board, int word);
/* File paths arrive in GB18030, as the program sends them. */
MOTCARD_API int mcc_file_download(int card, const char *path, int a, int b);
MOTCARD_API int mcc_file_upload(int card, const char *path, int selector, int a, int b);
MOTCARD_API int mcc_do_cpwm(int card, int channel, int a, int b);
MOTCARD_API int mcc_gm_load_corfile(int card, const char *path);

/* ---- test-only controls ---- */

/* Back to the power-on state: card 1 reachable and closed, card 2 absent,
 * real-time clock (scale 1), no scripted answers, no faults, logs empty, the
 * link watchdog at its default time.
 *
 * Link watchdog: while card 1 is open and no exchange or transfer reaches it
 * for the watchdog's time (2000 ms; MOTCARD_SIM_WATCHDOG_MS sets another, 0
 * switches it off), the card stops on its own as when its host has gone
 * quiet: open buffers halt with their run marked abnormal ("PR" look-ahead 2
 * until the buffer closes), both laser heads and every analog output go off.
 * Silence counts on the card clock only as far as the wall clock passed too:
 * a clock run fast counts real time, and time moved on by mccsim_advance
 * counts not at all, since the host had no chance to ask meanwhile. An
 * exchange that fails (unreachable card, injected failure) does not reach the
 * card; one answered empty by the "silent" fault does. The watchdog fires once
 * a spell of silence.
 *
 * machine: NULL for the card's built-in machine (the one a plain run of the
 * program gets: X on motor 1 and the gantry Y on motors 2 and 3 with origin
 * and limit switches on the positive side, where the program's default
 * homing searches, X 1500 and Y 3000 mm of travel towards negative, Z on
 * motor 4 with its limits and origin, every drive on), or a description of
 * the whole machine from a bare card (no switches, drives off), entries
 * separated by ';' or new lines:
 *   i<N>=<value>              preset of a card variable
 *   motor<n>.counts=<c>       counts per mm of motor n (default 1000)
 *   motor<n>.poslimit=<mm>    positive limit switch position
 *   motor<n>.neglimit=<mm>    negative limit switch position
 *   motor<n>.origin=<mm>      origin switch position (default 0)
 *   motor<n>.originwindow=<mm> half width of the origin switch (default 0.05)
 *   motor<n>.index=<mm>       distance between index pulses (default 10)
 *   motor<n>.indexoffset=<mm> position of one index pulse (default 0)
 *   motor<n>.bushome=<0|1>    "#<n>hm" runs the drive's own homing to the origin
 *   motor<n>.position=<mm>    position at power-on
 *   motor<n>.enabled=<0|1>    the drive is on at power-on
 *   motor<n>.speedlimit=<mm/s> fastest the drive follows (default 3000); a
 *                             program line asking more of it marks the run
 *                             abnormal, the drive showing a following error
 *   buffer.capacity=<lines>   lines each program buffer holds (default 40000)
 *   card2=<0|1>               the height controller stands alone as card 2
 *   hc.attached=<0|1>         the height controller sits behind card 1: texts
 *                             that begin "^PRT_" go to it (card 2 absent)
 *   hc.motor=<n>              its motor on card 1 when attached (default 5)
 *   hc.delay.<name>=<ms>      a delay of the controller (hcsim_set_delay)
 *   hc.height=<mm>            its head position at power-on: the axis coordinate,
 *                             0 at the top, growing downwards (default docked, 10)
 *   hc.sheet=<mm>             where the sheet lies on that axis (default 40);
 *                             following at a gap g settles at sheet - g
 *   hc.homed=<0|1>            its axis has returned to zero
 *   hc.plate.x=<mm>, hc.plate.y=<mm>, hc.plate.width=<mm>, hc.plate.height=<mm>,
 *   hc.plate.angle=<degrees>  the sheet the edge search senses: its lower-left
 *                             corner, its size (default 3000 x 1500) and its turn
 *                             counter-clockwise about that corner, in the machine
 *                             coordinates of the X and Y motors of coordinate
 *                             system 1 (1 and 2 by default). Also for a whole
 *                             program run: MOTCARD_SIM_PLATE=x,y,width,height[,angle]
 * Returns 0, or -1 when an entry is not understood (the rest still applies).
 * A user's own run changes the built-in machine with the entries of
 * MOTCARD_SIM_MACHINE; there a first entry "bare=1" starts from a bare card. */
MOTCARD_API int mccsim_reset(const char *machine);

/* Makes a card reachable (1) or not (0). An open card that becomes unreachable
 * fails every exchange until it is reachable again. */
MOTCARD_API void mccsim_set_reachable(int card, int reachable);

/* Clock: scale > 0 runs simulated time at scale x wall clock; scale 0 stops it,
 * so that only mccsim_advance moves it. mccsim_advance works in both modes. */
MOTCARD_API void mccsim_set_clock(double scale);
MOTCARD_API void mccsim_advance(double ms);
MOTCARD_API double mccsim_time_ms(void);

/* Scripted answer: every later exchange of exactly this command text (as sent,
 * prefix included) is answered with answer (the command is still executed and
 * logged). answer NULL removes the script for that command. */
MOTCARD_API void mccsim_script_answer(const char *command, const char *answer);
MOTCARD_API void mccsim_clear_scripts(void);

/* Link faults: the next count exchanges (mcc_get_response / mcc_send_line) fail
 * with a non-zero result and an empty answer; count < 0 fails all of them until
 * mccsim_fail_exchanges(0). Failed exchanges do not reach the command log. */
MOTCARD_API void mccsim_fail_exchanges(int count);
/* The same for one command text only (exactly as sent): its next count
 * exchanges fail (count < 0: all of them, 0: none any more). */
MOTCARD_API void mccsim_fail_command(const char *command, int count);

/* Further faults by name. Returns -1 for an unknown name.
 *   "latency"          ms each exchange takes (at most 60000)
 *   "bad_file"         non-zero: mcc_file_download fails
 *   "silent"           the next value exchanges succeed with an empty answer:
 *                      the card executes them but answers nothing (< 0: all
 *                      of them, 0: none any more)
 *   "disconnect_after" after value more exchanges card 1 drops off the link
 *                      (as mccsim_set_reachable(1, 0)); < 0 cancels
 *   "table_err"        the next value table texts ("G20...") are answered
 *                      "table err" (< 0: all of them)
 *   "buffer_capacity"  lines each program buffer holds (< 0: the machine's);
 *                      a packet that does not fit is answered "ERR"
 *   "watchdog"         the link watchdog's time in ms (0: off, < 0: back to
 *                      the default); the silence counts anew from now */
MOTCARD_API int mccsim_set_fault(const char *name, int value);

/* Motor faults, now: "disable", "loop_open", "alarm" (value: the alarm bits,
 * 0 clears), "drive_status" (i<n>02; 6 is a drive fault: the drive is off
 * until "#<n>k" and a new enable), "never_in_position" (non-zero),
 * "following_error" (counts), "limit_touch" (value > 0 positive, < 0 negative:
 * the motor stops and its limit counter counts). A fault of a motor that a
 * running buffer moves stops that buffer and marks its run abnormal ("PR"
 * look-ahead 2). Returns -1 for a bad motor, name or value. */
MOTCARD_API int mccsim_motor_fault(int motor, const char *name, double value);
/* The camera light's pulse output as the "epwm" texts left it: frequency (Hz),
 * duty (percent) and 1 while it is switched on. Any pointer may be null. */
MOTCARD_API void mccsim_light(double *frequency, double *duty, int *open);
/* The same fault, fired once buffer (1 or 2) has executed line lines since it
 * was opened. Returns -1 for bad arguments. Cleared by a reset. */
MOTCARD_API int mccsim_arm_motor_fault(int buffer, int line, int motor, const char *name, double value);

/* Traces of what the card executed (kept across buffer opens and closes until
 * mccsim_clear_traces or a reset), as text, NUL-terminated within capacity;
 * returns the full length, -1 for an unknown kind.
 *   "laser1", "laser2"  the polylines buffer travelled with head 1 / head 2 on,
 *                       one a line, points "x,y" (mm) separated by blanks; arcs
 *                       sampled within 1e-4 mm
 *   "motion"            the whole path of the buffer, one polyline
 *   "lines"             the executed program lines, one a line
 *   "dwells"            "<card ms> <dwell ms>" a line
 *   "settings"          "<card ms> <line>" of every G06/G07/G08/G12-G15/G21/
 *                       G22/G26 line executed
 *   "truncated"         "1" when the buffer's trace grew past its size limit
 *   "analog"            (any buffer) "<card ms> <motor> <value>" of "#<n>D<v>"
 *   "pulse"             (any buffer) "<card ms> <SPWM text>" */
MOTCARD_API int mccsim_trace(int buffer, const char *kind, char *text, int capacity);
MOTCARD_API void mccsim_clear_traces(void);

/* Input words as the card reads them: "GPRIN1", "L32EXRIN<b>", "H24EXRIN<b>". */
MOTCARD_API int mccsim_set_input(const char *word, int value);

/* Runs one command through the card's parser without logging and without link
 * faults (to inspect the model: "#1MI", "i502", "PR"). The answer is written
 * NUL-terminated within capacity; returns the full answer length. */
MOTCARD_API int mccsim_query(const char *command, char *answer, int capacity);

/* Command log (every command that reached card 1, in order; card 2 commands as
 * "2:<command>") and the unknown-command list, as lines joined by '\n'.
 * Writes NUL-terminated within capacity, returns the full text length. */
MOTCARD_API int mccsim_command_log(char *text, int capacity);
MOTCARD_API int mccsim_unknown_commands(char *text, int capacity);

/* Number of calls of an entry point by name ("mcc_get_response"), since the
 * last reset or clear; -1 for a name that is no entry point. */
MOTCARD_API int mccsim_calls(const char *entry);

/* Empties the command log, the unknown list and the call counts. */
MOTCARD_API void mccsim_clear_log(void);

/* ---- the height controller (card 2, or behind card 1) ----
 * Commands "<code>;<args>;" answered at once; what they start runs on the card
 * clock. Delays (ms) by name, defaults in brackets: "follow" (300) to the
 * in-place bit, "lift" (300) to the docking position, "home" (1000) to the
 * return-zero finish (then "lift" to docking), "move" (200), "leapfrog" (400,
 * safe height at half), "edge" (800) edge search, "calibration" (1500),
 * "store" (100) settings stored permanently, "jog" (50) before a jog moves,
 * "reset" (0) alarm reset, "stop" (20) to run state 0, "keys" (0) before a
 * front-panel key acts. Returns -1 for an unknown name or a value that is not
 * finite or outside 0..3600000. */
MOTCARD_API int hcsim_set_delay(const char *name, double ms);
/* Faults by name; -1 for an unknown name or value.
 *   "status_count", "setting_count", "alarm_count"  values in the next replies
 *                        of "5;", "6;", "22;" (0: the right count again)
 *   "link_flag"          first status value (1 normally; 0 drops the link)
 *   "alarms"             bits of the 11 alarm-list entries raised now; they stay
 *                        until "15;"
 *   "status_alarms"      bits of status values 2..9 (servo, encoder, upper and
 *                        lower limit, collision, coordinate, over-travel,
 *                        capacitance small), standing until set to 0
 *   "limit_positive", "limit_negative"  the axis limit touched value times:
 *                        i8011/i8021 count up (behind card 1 also i801<m>,
 *                        i802<m> of card 1)
 *   "silent"             the next value exchanges with the controller fail
 *                        (< 0: all of them, 0: none any more)
 *   "no_sheet"           non-zero: following never settles, calibration fails
 *   "motor_off"          non-zero: "#1ms" reads the drive off (until "#1JC")
 *   "edge_overtravel"    non-zero: an edge search ends in the over-travel alarm */
MOTCARD_API int hcsim_set_fault(const char *name, int value);
/* Edge search ("14;gap;sensitivity;" or "14;"): the head goes down and, after
 * the "follow" delay, follows at the gap with the in-place bit set, when the
 * nozzle is over the sheet (else it never settles). It then senses the edge
 * the moment the nozzle leaves the sheet: edge-search finished, in-place bit
 * clear, and after the "lift" delay docked. Without a sheet outline the edge
 * comes "edge" ms after the command wherever the head is.
 *
 * Sets "height" (mm, axis coordinate), "sheet" (mm), "homed" (0/1), a field of
 * the sheet outline "plate.x", "plate.y", "plate.width", "plate.height" (mm),
 * "plate.angle" (degrees), or "plate" 0 (no outline) now; -1 otherwise. */
MOTCARD_API int hcsim_set_value(const char *name, double value);
/* The model's state: "present", "attached", "height" (mm), "run_state",
 * "sheet" (mm), "in_place", "following", "follow_target" (mm, the gap), "homed", "docked",
 * "calibrated", "stored", "keys", "jogging", "positive_counter",
 * "negative_counter", "alarms" (bits), "busy", "plate" (1: an outline is set),
 * "edge_running", "edge_x", "edge_y" (mm: where the last search sensed the
 * edge, NaN before); NaN for an unknown name. */
MOTCARD_API double hcsim_value(const char *name);
/* What the controller did, "<card ms> <event>" a line ("follow <h> <s>",
 * "in place <h>", "lift", "docked <h>", "move <d> <s>", "moved <h>",
 * "leapfrog ...", "edge ...", "edge in place <gap>", "edge found [<x> <y>]",
 * "edge no sheet <x> <y>", "calibration ...", "key <code> <state>",
 * "settings 7|8", "stop", "reset alarms", ...), lengths in thousandths.
 * Writes NUL-terminated within capacity; returns the full length. */
MOTCARD_API int hcsim_events(char *text, int capacity);
MOTCARD_API void hcsim_clear_events(void);
/* The front-panel screen as 12288 characters '0'/'1' (lit), row by row. */
MOTCARD_API int hcsim_screen(char *bits, int capacity);

#ifdef __cplusplus
}
#endif

#endif
