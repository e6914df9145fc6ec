"""Writes the small ONNX models that the encoder tests load.

Usage: make_test_models.py <output folder>
Run with Debian's interpreter (/usr/bin/python3), which sees python3-onnx and python3-numpy.
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = [helper.make_opsetid("", 13)]
FRAMES, BANDS, EMBEDDING = 96, 64, 128


def save(folder, name, input_shape, output_size, weights):
    graph = helper.make_graph(
        [helper.make_node("Flatten", ["input"], ["flat"], axis=1),
         helper.make_node("MatMul", ["flat", "weights"], ["embedding"])],
        name,
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, input_shape)],
        [helper.make_tensor_value_info("embedding", TensorProto.FLOAT, [1, output_size])],
        initializer=[numpy_helper.from_array(weights, "weights")])
    model = helper.make_model(graph, opset_imports=OPSET, producer_name="harmlet-tests")
    model.ir_version = 8
    onnx.checker.check_model(model)
    onnx.save(model, os.path.join(folder, name + ".onnx"))


def fold(inputs, outputs):
    """Weights that add flattened input i into output i % outputs."""
    weights = np.zeros((inputs, outputs), dtype=np.float32)
    weights[np.arange(inputs), np.arange(inputs) % outputs] = 1.0
    return weights


def main(folder):
    os.makedirs(folder, exist_ok=True)
    example = FRAMES * BANDS

    # The real interface, 1 x 1 x 96 x 64 in and 128 out. With the input read frame by frame,
    # output b (b < 64) sums band b over the even frames and output 64 + b over the odd ones.
    save(folder, "alternating_frames", [1, 1, FRAMES, BANDS], EMBEDDING, fold(example, EMBEDDING))

    # Fewer values than an embedding holds.
    save(folder, "short_output", [1, 1, FRAMES, BANDS], BANDS, fold(example, BANDS))

    # An input the encoder's examples do not fit: every run fails.
    save(folder, "wrong_input", [1, 1, FRAMES, BANDS // 2], EMBEDDING, fold(example // 2, EMBEDDING))


if __name__ == "__main__":
    main(sys.argv[1])
