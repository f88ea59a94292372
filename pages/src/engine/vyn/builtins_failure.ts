// The failure a function raises; the evaluator turns it into a VynError on the call's range.
export class FunctionFailure extends Error {}
