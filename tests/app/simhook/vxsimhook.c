/*
 * Test-only preload library for child runs of the program (LD_PRELOAD).
 *
 * The program loads the simulated card by name from beside itself, in its own
 * process, so a test cannot reach that card directly. This library opens the
 * same libmotcard.so before the program starts, applies scripted answers and,
 * when the program ends, writes the card's command log and unknown-command
 * list to files.
 *
 *   VXSIMHOOK_LIB      path of the libmotcard.so the program will load
 *   VXSIMHOOK_SCRIPT   file of scripted answers, one "command<TAB>answer" a line
 *   VXSIMHOOK_LOG      file that receives the command log at exit
 *   VXSIMHOOK_UNKNOWN  file that receives the unknown-command list at exit
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef void (*ScriptFn)(const char *, const char *);
typedef void (*ClearFn)(void);
typedef int (*TextFn)(char *, int);

static TextFn g_log;
static TextFn g_unknown;

static void dumpText(TextFn fn, const char *path)
{
    if (!fn || !path || !*path)
        return;
    int n = fn(NULL, 0);
    char *buf = malloc((size_t)n + 1);
    if (!buf)
        return;
    fn(buf, n + 1);
    char tmp[4096];
    snprintf(tmp, sizeof tmp, "%s.part", path);
    FILE *f = fopen(tmp, "w");
    if (f) {
        int ok = fwrite(buf, 1, (size_t)n, f) == (size_t)n;
        ok = (fclose(f) == 0) && ok;
        if (ok)
            rename(tmp, path);
    }
    free(buf);
}

static void writeAtExit(void)
{
    dumpText(g_log, getenv("VXSIMHOOK_LOG"));
    dumpText(g_unknown, getenv("VXSIMHOOK_UNKNOWN"));
}

static void applyScript(ScriptFn script, const char *path)
{
    FILE *f = fopen(path, "r");
    if (!f) {
        fprintf(stderr, "vxsimhook: cannot read %s\n", path);
        return;
    }
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        line[strcspn(line, "\r\n")] = 0;
        char *tab = strchr(line, '\t');
        if (!tab)
            continue;
        *tab = 0;
        script(line, tab + 1);
    }
    fclose(f);
}

__attribute__((constructor)) static void vxsimhookStart(void)
{
    const char *lib = getenv("VXSIMHOOK_LIB");
    if (!lib || !*lib)
        return;
    /* Kept open until the process ends, so the card outlives the program's
     * own unloading of it. */
    void *card = dlopen(lib, RTLD_NOW | RTLD_GLOBAL);
    if (!card) {
        fprintf(stderr, "vxsimhook: %s\n", dlerror());
        return;
    }
    ScriptFn script = (ScriptFn)dlsym(card, "mccsim_script_answer");
    ClearFn clearLog = (ClearFn)dlsym(card, "mccsim_clear_log");
    g_log = (TextFn)dlsym(card, "mccsim_command_log");
    g_unknown = (TextFn)dlsym(card, "mccsim_unknown_commands");
    if (!script || !clearLog || !g_log || !g_unknown) {
        fprintf(stderr, "vxsimhook: the card lacks its test controls\n");
        g_log = g_unknown = NULL;
        return;
    }
    clearLog(); /* builds the card's model */
    const char *scriptFile = getenv("VXSIMHOOK_SCRIPT");
    if (scriptFile && *scriptFile)
        applyScript(script, scriptFile);
    /* Registered after the card's model exists, so it runs before the model
     * is destroyed at exit. */
    atexit(writeAtExit);
}
