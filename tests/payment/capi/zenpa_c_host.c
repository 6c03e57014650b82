/* A small C host of libzenpa: a cash desk that sets three operators and takes a payment of 100
 * roubles at 2.5 percent through our fiscal driver, after checking what a host relies on.
 * Arguments: PARAMS_FILE GATEWAY_PLUGIN GATEWAY_CONFIG FISCAL_ADDRESS. Prints what happened and
 * exits 0 when every check held. */
#include <stdio.h>
#include <string.h>

#include "zenpa/zenpa.h"

/* Counts failed CHECKs across the whole run, and main turns the count into the exit status, so any
   failed check makes the program exit 1. */
static int failures = 0;

/* Prints the line number and the condition's source text to stderr and carries on instead of
   returning, so every later check still runs. The do/while(0) wrapper makes the macro one
   statement, which is safe after an unbraced if. */
#define CHECK(condition)                                          \
  do {                                                            \
    if (!(condition)) {                                           \
      fprintf(stderr, "line %d: failed: %s\n", __LINE__, #condition); \
      ++failures;                                                 \
    }                                                             \
  } while (0)

/* A host's own fiscal driver that counts the lines it is asked to print. */
struct counting_driver {
  /* Only print_line increments this, so it shows whether anything went through the printing slot. */
  int lines;
  /* op increments this, and print_line forwards to op, so one printed line adds to both counters. */
  int calls;
};

/* Every command slot counts the call, sets result code 0 and returns 0. The context must point at
   a struct counting_driver. */
static int op(void* context, int32_t* code) {
  ((struct counting_driver*)context)->calls++;
  *code = 0;
  return 0;
}
static int print_line(void* context, int32_t* code) {
  ((struct counting_driver*)context)->lines++;
  return op(context, code);
}
/* These setters take any value and drop it, so setting anything on this device never fails. */
static int set_i32(void* context, int32_t value) { (void)context, (void)value; return 0; }
static int set_i64(void* context, int64_t value) { (void)context, (void)value; return 0; }
static int set_double(void* context, double value) { (void)context, (void)value; return 0; }
static int set_text(void* context, const char* value) { (void)context, (void)value; return 0; }
static int set_flag(void* context, int value) { (void)context, (void)value; return 0; }
static int set_indexed64(void* context, int index, int64_t value) {
  (void)context, (void)index, (void)value;
  return 0;
}
static int set_indexed32(void* context, int index, int32_t value) {
  (void)context, (void)index, (void)value;
  return 0;
}
/* The getters give fixed answers: 0 from get_zero, 4 from get_mode, an empty string from get_text
   and 0 from get_status. */
static int get_zero(void* context, int32_t* value) { (void)context; *value = 0; return 0; }
static int get_mode(void* context, int32_t* value) { (void)context; *value = 4; return 0; }
static int get_text(void* context, const char** value) { (void)context; *value = ""; return 0; }
static int get_status(void* context, int index, int32_t* value) {
  (void)context, (void)index;
  *value = 0;
  return 0;
}

/* Gives 0 to every retry question and bumps the int that context points at, so main can tell
   afterwards whether any question was asked. */
static int answer_no(void* context, const char* caption, const char* text) {
  (void)caption;
  printf("QUESTION %s\n", text);
  ++*(int*)context;
  return 0;
}

static void print_step(void* context, const char* step, int32_t code, const char* description) {
  (void)context;
  printf("STEP %s: %d %s\n", step, code, description);
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s PARAMS_FILE GATEWAY_PLUGIN GATEWAY_CONFIG FISCAL_ADDRESS\n", argv[0]);
    return 2;
  }
  char other_file[4096];
  /* The second handle gets its own parameter file next to the first: "p.xml" becomes
     "p.xml.other.xml". snprintf truncates a longer path to fit the buffer. */
  snprintf(other_file, sizeof other_file, "%s.other.xml", argv[1]);
  zenpa* desk = zenpa_create(argv[1], argv[2], argv[3]);
  /* The gateway path does not exist and there is no config, yet the check below still expects a
     handle. */
  zenpa* other = zenpa_create(other_file, "/nonexistent/gateway.so", NULL);
  CHECK(desk != NULL && other != NULL);
  CHECK(zenpa_result_code(desk) == -199); /* no parameter file yet */
  CHECK(strcmp(zenpa_get_terminal_id(desk), "1") == 0);
  CHECK(zenpa_get_password(desk) == 79 && zenpa_get_department(desk) == 1);
  printf("VERSION %s\n", zenpa_file_version(desk));

  /* Two handles share nothing. */
  zenpa_set_test_mode(other, 5);
  zenpa_set_department(other, 7);
  /* On the other handle, setting 5 is expected to read back as -1, while desk keeps its own 0 and
     department 1. */
  CHECK(zenpa_get_test_mode(other) == -1 && zenpa_get_test_mode(desk) == 0);
  CHECK(zenpa_get_department(desk) == 1);

  CHECK(zenpa_operator_add(desk, "mts", "МТС", 2.5) == 0);
  CHECK(zenpa_operator_add(desk, "beeline", "Билайн", 1.5) == 0);
  CHECK(zenpa_operator_add(desk, "megafon", "МегаФон", 0) == 0);
  /* 150 is outside the 0..100 percent range, so the add is refused with -199 and the count stays
     at three. */
  CHECK(zenpa_operator_add(desk, "tele2", "Теле2", 150) == -199);
  printf("REFUSED %s\n", zenpa_result_description(desk));
  CHECK(zenpa_operator_count(desk) == 3 && zenpa_operator_count(other) == 0);
  zenpa_set_terminal_id(desk, "KASSA-1");
  zenpa_set_slip_header(desk, "ООО \"Ромашка\"\r\nг. Москва");
  /* With no fiscal driver given, the pay dialog is refused with -199. */
  CHECK(zenpa_show_pay_dialog(desk, NULL) == -199);

  /* Test mode on the host's own fiscal driver: the device check only, nothing printed. */
  struct counting_driver counting = {0, 0};
  /* This is a positional initialiser, so each entry fills the member of zenpa_tallix_ops at the
     same position. print_line sits in the eighth slot, and only calls through that slot count as
     printed lines. */
  zenpa_tallix_ops ops = {op,         op,         op,         op,         op,         op,
                          op,         print_line, op,         op,         set_i32,    set_i32,
                          set_i32,    set_i64,    set_i32,    set_i64,    set_double, set_text,
                          set_i32,    set_indexed64, set_indexed32, set_flag, set_flag, set_flag,
                          set_i32,    get_zero,   get_text,   get_mode,   get_text,   get_text,
                          get_status, get_zero,   get_zero};
  zenpa_tallix* own = zenpa_tallix_wrap(&ops, &counting);
  CHECK(own != NULL);
  zenpa_set_test_mode(desk, 1);
  /* In test mode the payment makes exactly one call through the table and none through print_line. */
  CHECK(zenpa_pay(desk, own, "9161234567", "100", "mts", NULL, NULL) == 0);
  CHECK(counting.lines == 0 && counting.calls == 1);
  zenpa_set_test_mode(desk, 0);
  /* With test mode off, the nine-digit phone fails the input check with -3 before anything is
     printed. */
  CHECK(zenpa_pay(desk, own, "916123456", "100", "mts", print_step, NULL) == -3);
  zenpa_tallix_close(own);

  /* The payment on the printer. */
  char error[256] = "";
  /* error starts empty, so printing it is defined even if the open writes nothing into it. */
  zenpa_tallix* printer = zenpa_tallix_open(argv[4], error, sizeof error);
  if (printer == NULL) {
    fprintf(stderr, "no fiscal driver: %s\n", error);
    return 1;
  }
  int questions = 0;
  /* This is installed before the real payment, so a failing step asks answer_no instead of nobody. */
  zenpa_set_retry_callback(desk, answer_no, &questions);
  /* The operator is given by its caption rather than its name "mts", and the payment is expected
     to find it this way. */
  const int32_t code = zenpa_pay(desk, printer, "9161234567", "100", "МТС", print_step, NULL);
  printf("RESULT %d %s\n", code, zenpa_result_description(desk));
  printf("PAYMENT %s\n", zenpa_payment_number(desk));
  /* A question would mean some step failed and was offered for retry, so a clean payment needs
     none. */
  CHECK(code == 0 && questions == 0);
  zenpa_tallix_close(printer);

  CHECK(zenpa_xml_save_params(desk, NULL) != 0); /* no file name */
  zenpa_destroy(other);
  zenpa_destroy(desk);
  /* Prints the failure count, then exits 0 only when no CHECK failed. */
  printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
