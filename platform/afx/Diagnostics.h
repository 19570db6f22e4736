#pragma once
// TRACE, ASSERT and VERIFY. TRACE writes to stderr when TESSARO_TRACE is set.
// A false ASSERT is reported on stderr and the program goes on: the system code
// was written to survive its asserts in release builds.

void AfxTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AfxAssertFailed(const char* expression, const char* file, int line);

#define TRACE(...) AfxTrace(__VA_ARGS__)
#define TRACE0(text) AfxTrace("%s", text)
#define TRACE1(format, a) AfxTrace(format, a)
#define TRACE2(format, a, b) AfxTrace(format, a, b)
#define TRACE3(format, a, b, c) AfxTrace(format, a, b, c)
#define ASSERT(f) ((f) ? (void)0 : AfxAssertFailed(#f, __FILE__, __LINE__))
#define VERIFY(f) ASSERT(f)
#define ASSERT_VALID(p) ((void)0)
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
