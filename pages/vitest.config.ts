import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['test/**/*.test.ts'],
    environment: 'node',
    // Some cases build documents of many megabytes; on a busy machine they need more than the
    // default five seconds, and a slow machine is not a failure.
    testTimeout: 60_000,
  },
});
